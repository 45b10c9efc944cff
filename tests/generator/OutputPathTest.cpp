/*
 * Checks that CompleteOutputPath places a name without a folder beside the program's own path and
 * returns any other name unchanged. It also checks that a bare name given with no program path
 * raises EInOutError, whose message says the program's folder is unknown, instead of resolving
 * against the root.
 */
#include "OutputPath.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

TEST(OutputPath, ANameWithoutAFolderGoesBesideTheProgramAndAnyOtherStaysAsItIs) {
    const struct {
        const char* name;
        const char* program;
        const char* path;
    } cases[] = {
        {"_mosvn.bmp", "/opt/mosv/MosvExe", "/opt/mosv/_mosvn.bmp"},
        {"", "/opt/mosv/MosvExe", "/opt/mosv/"},
        {"out/tile.bmp", "/opt/mosv/MosvExe", "out/tile.bmp"},
        {"/tmp/tile.bmp", "", "/tmp/tile.bmp"},
        {"./tile.bmp", "", "./tile.bmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompleteOutputPath(c.name, c.program), c.path) << c.name;
}

TEST(OutputPath, WithoutTheProgramsOwnPathANameWithoutAFolderIsAnErrorNotTheRoot) {
    // The empty name counts as a name without a folder: with a program path it becomes the
    // program's folder, "/opt/mosv/", so without one it has to fail the same way.
    for (const char* name : {"_mosvn.bmp", ""}) {
        try {
            const std::string path = CompleteOutputPath(name, "");
            ADD_FAILURE() << "placed at " << path;
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find("プログラム自身のフォルダが分からない"), std::string::npos) << e.what();
        }
    }
}
