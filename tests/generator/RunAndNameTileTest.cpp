/*
 * Runs the tile-naming script, and the ./run command that ends with it, as separate processes
 * without a display. Each run reads settings from a registry text written fresh into a temporary
 * config home. RunScript has /bin/sh start the script with the generator under test and sends
 * standard output to a file that is read back afterwards. The cases of the first test share one
 * config home and one work folder and run in order, so later cases start with the tile an earlier
 * one made.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "TempConfigHome.h"
#include "core/Bitmap.h"
#include "pictures/BmpWriter.h"

namespace {

// Exit code, standard output as read back from the file, and standard error as the run collected
// it.
struct ScriptOutcome {
    int exitCode;
    std::string output;
    std::string errorText;
};

/// Runs the script that ./run ends with on `picture`, with the generator under test.
ScriptOutcome RunScript(const TempFolder& work, const std::string& picture) {
    const std::string outputFile = work / "output";
    // The -c text gets the script, generator, picture and output file as $0 to $3, so paths with
    // spaces or quotes reach them whole; only standard output goes to the file.
    const ProgramOutcome outcome =
        RunWithoutDisplay("/bin/sh", {"-c", R"("$0" "$1" "$2" >"$3")", MOSV_RUN_SCRIPT, MOSV_EXE, picture, outputFile});
    std::stringstream output;
    output << std::ifstream(outputFile).rdbuf();
    return {outcome.exitCode, output.str(), outcome.errorText};
}

}  // namespace

TEST(RunAndNameTile, NamesTheTileOnlyWhenThisRunMadeIt) {
    TempConfigHome config;
    TempFolder work;
    const std::string picture = work / "picture.bmp";
    SaveBitmapFile(Bitmap(64, 64), picture);
    // The registry's escapes and the name's case must not hide where the tile goes.
    const std::string folder = work / R"(a"b\c)";
    std::filesystem::create_directory(folder);
    const std::string tile = folder + "/tile.bmp";
    const std::string stored = R"(a\"b\\c)";
    // The process id keeps concurrent test runs from sharing one file in the generator's folder;
    // that file is removed at the end.
    const std::string beside =
        "_mosvn-script-" + std::to_string(getpid()) + ".bmp";
    const std::string besideTile = std::filesystem::path(MOSV_EXE).parent_path() / beside;

    const struct {
        const char* name;
        std::string settings;  // lines of the settings key
        std::string picture;
        std::string made;  // "" when the run makes no tile
        const char* message = "";
    } cases[] = {
        {"a tile", "\"outbmpfilename\"=\"" + work.Path() + "/" + stored + "/tile.bmp\"\n", picture, tile},
        {"a missing picture after an earlier tile", "\"OutBmpFileName\"=\"" + work.Path() + "/" + stored + "/tile.bmp\"\n",
         work / "missing.jpg", "", "missing.jpg"},
        {"a cut too large", "\"OutBmpFileName\"=\"" + work.Path() + "/" + stored + "/tile.bmp\"\n\"Size\"=\"65\"\n",
         picture, "", "切り出した画像が大きすぎます。"},
        {"a name without a folder", "\"OutBmpFileName\"=\"" + beside + "\"\n", picture, besideTile},
    };
    // The second and third cases fail after the first has made `tile`: the script must then print
    // nothing rather than name that older tile, and the tile must survive them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config.WriteRegistry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n" + c.settings);
        const ScriptOutcome outcome = RunScript(work, c.picture);
        if (c.made.empty()) {
            EXPECT_NE(outcome.exitCode, 0);
            EXPECT_EQ(outcome.output, "");
            EXPECT_NE(outcome.errorText.find(c.message), std::string::npos) << outcome.errorText;
            EXPECT_NE(outcome.errorText.find("No tile was made."), std::string::npos) << outcome.errorText;
        } else {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.errorText;
            EXPECT_EQ(outcome.output, "Tile: " + c.made + "\n");
            EXPECT_TRUE(std::filesystem::exists(c.made));
        }
    }
    EXPECT_TRUE(std::filesystem::exists(tile)) << "the earlier tile is still there";
    std::filesystem::remove(besideTile);
}

// ./run started from the picture's folder with the picture's bare name: the name means
// that folder, not the checkout. The checkout is laid out anew around the real script,
// with its set-up and build stood in, so the test builds nothing.
TEST(RunCommand, TakesARelativePictureAgainstTheFolderItWasStartedFrom) {
    TempConfigHome config;
    TempFolder work;
    const std::string checkout = work / "checkout", pictures = work / "pictures", tools = work / "tools";
    for (const std::string& folder : {checkout + "/generator", checkout + "/build/bin", pictures, tools})
        std::filesystem::create_directories(folder);
    std::filesystem::copy_file(MOSV_RUN_COMMAND, checkout + "/run");
    std::filesystem::copy_file(MOSV_RUN_SCRIPT, checkout + "/generator/run-and-name-tile.sh");
    std::filesystem::create_symlink(MOSV_EXE, checkout + "/build/bin/MosvExe");
    std::ofstream(checkout + "/setup.sh") << "mosv_install_missing() { :; }\nmosv_jobs() { echo 1; }\n";
    std::ofstream(tools + "/cmake") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(tools + "/cmake", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    SaveBitmapFile(Bitmap(64, 64), pictures + "/pic.bmp");
    const std::string tile = work / "tile.bmp";
    config.WriteRegistry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n\"OutBmpFileName\"=\"" +
                         tile + "\"\n");
    const std::string output = work / "output";
    const std::string path = tools + ":" + getenv("PATH");
    const ProgramOutcome outcome = RunWithoutDisplay(
        "/bin/sh", {"-c", R"(cd "$0" && PATH="$1" exec "$2" pic.bmp >"$3")", pictures, path, checkout + "/run", output});
    std::stringstream said;
    said << std::ifstream(output).rdbuf();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errorText;
    EXPECT_EQ(said.str(), "Tile: " + tile + "\n") << outcome.errorText;
}
