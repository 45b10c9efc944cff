/*
 * Tests the shell helpers FolderExists, FileExists and ExecuteFile with temporary folders, test
 * scripts and environment variables set for a scope. Scripts built from kRecorder write the folder
 * they ran in and their arguments, one per line, to the file named by RECORD. They write through a
 * temporary file and a move, so the record appears complete; tests read it with WaitForFile
 * because the started program runs detached. The tests pin the result codes: above 32 for a start,
 * and SE_ERR_FNF, SE_ERR_PNF or SE_ERR_NOASSOC for failures. They also check that the helpers
 * leave the current folder unchanged. Files that are not programs go to an xdg-open found on PATH,
 * which the tests replace with their own scripts.
 */
#include "StandardLibrary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "StartedScripts.h"
#include "TempFolder.h"
#include "core/Exceptions.h"

namespace {

// Gives an empty string when getcwd fails.
std::string CurrentFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? path : "";
}

// Records where it ran and with which arguments, one per line.
constexpr char kRecorder[] =
    "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > \"$RECORD.tmp\" && /bin/mv \"$RECORD.tmp\" \"$RECORD\"\n";

}  // namespace

TEST(FolderExists, AnswersWhetherThePathCanBeEnteredAndKeepsTheCurrentFolder) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "sub");
    std::ofstream(folder / "file.txt") << "x";
    const std::string before = CurrentFolder();
    // A regular file, a missing path and the empty string are not folders; a trailing slash and
    // "." still are.
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {folder.Path(), true},   {folder / "sub", true}, {folder / "sub/", true}, {".", true},
        {folder / "none", false}, {folder / "file.txt", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderExists(c.path), c.exists);
        // Checked after every call, including the failing ones, so no answer may leave the process
        // in another folder.
        EXPECT_EQ(CurrentFolder(), before);
    }
}

TEST(FolderExists, TakesARelativePathFromTheCurrentFolder) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "sub");
    const std::string before = CurrentFolder();
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    EXPECT_TRUE(FolderExists("sub"));
    EXPECT_FALSE(FolderExists("none"));
    ASSERT_EQ(chdir(before.c_str()), 0);
}

// Once the current folder is removed, FolderExists raises EInOutError even for a folder that
// exists.
TEST(FolderExists, ACurrentFolderThatIsGoneRaisesInOutError) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "gone");
    const std::string before = CurrentFolder();
    ASSERT_EQ(chdir((folder / "gone").c_str()), 0);
    ASSERT_EQ(rmdir((folder / "gone").c_str()), 0);
    EXPECT_THROW(FolderExists(folder.Path()), EInOutError);
    // Moves back to a live folder so later tests do not run inside the removed one.
    ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(ExecuteFile, AMissingFileGives2AndStartsNothing) {
    TempFolder folder;
    WriteScript(folder / "other", kRecorder);
    ScopedEnvironment record("RECORD", (folder / "record").c_str());
    // A bare name, a full path and an empty name all give SE_ERR_FNF when no such file exists.
    for (const std::string& name : {std::string("MosvExe"), folder / "MosvExe", std::string("")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ExecuteFile(name, "", folder.Path(), SW_HIDE), SE_ERR_FNF);
    }
    // "other" exists in the temporary folder, but the name is looked up in the given working
    // folder, which is missing, so the result is SE_ERR_FNF.
    EXPECT_EQ(ExecuteFile("other", "", folder / "none", SW_HIDE), SE_ERR_FNF) << "looked up in the missing folder";
    // No record file proves that no call started anything.
    EXPECT_FALSE(std::filesystem::exists(folder / "record"));
}

TEST(ExecuteFile, StartsAProgramDetachedInTheFolderWithItsParametersAsAList) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "run");
    WriteScript(folder / "run/program", kRecorder);
    ScopedEnvironment record("RECORD", (folder / "record").c_str());
    const std::string before = CurrentFolder();

    // Parameters are split on blanks only: the doubled blank yields no empty argument, and the
    // quotes stay literal, so "'two three'" arrives as "'two" and "three'". The first record line
    // is the run folder.
    EXPECT_GT(ExecuteFile("program", "one  'two three'", folder / "run", SW_HIDE), 32);
    EXPECT_EQ(WaitForFile(folder / "record"), folder / "run\none\n'two\nthree'\n") << "no shell reads the parameters";
    EXPECT_EQ(CurrentFolder(), before);
}

TEST(ExecuteFile, ARelativeNameWithARelativeFolderRunsThatFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "run");
    WriteScript(folder / "run/program", kRecorder);
    ScopedEnvironment record("RECORD", (folder / "record").c_str());
    const std::string before = CurrentFolder();
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    // The result is kept and the folder restored before any check, so a failed assertion cannot
    // leave the process in the temporary folder.
    const std::int32_t result = ExecuteFile("program", "", "run", SW_HIDE);
    ASSERT_EQ(chdir(before.c_str()), 0);

    EXPECT_GT(result, 32);
    EXPECT_EQ(WaitForFile(folder / "record"), folder / "run\n");
}

TEST(ExecuteFile, OpensAnyOtherFileWithTheAssociatedProgram) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "bin");
    WriteScript(folder / "bin/xdg-open", kRecorder);
    ScopedEnvironment path("PATH", (folder / "bin").c_str());
    // For each file, the opener records the given folder and the file's full path; the parameters
    // "ignored" are not passed on.
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {
        {"Mosv.html", 0644},
        {"-h.html", 0644},     // reaches the opener as a path, never as one of its options
        {"page.html", 0755},   // every file on a mounted Windows disk is marked executable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder / c.name) << "<html></html>";
        chmod((folder / c.name).c_str(), c.mode);
        const std::string record = folder / (std::string("record of ") + c.name);
        ScopedEnvironment recordTo("RECORD", record.c_str());
        // SW_SHOW and a 0755 mode still go to the opener, so being marked executable does not make
        // a document run.
        EXPECT_GT(ExecuteFile(c.name, "ignored", folder.Path(), SW_SHOW), 32);
        EXPECT_EQ(WaitForFile(record), folder.Path() + "\n" + (folder / c.name) + "\n");
    }
}

TEST(FileExists, OnlyARegularFileOrALinkToOneIsAFile) {
    TempFolder folder;
    std::ofstream(folder / "file.bmp") << "x";
    std::filesystem::create_symlink(folder / "file.bmp", folder / "link.bmp");
    std::filesystem::create_directory(folder / "folder.bmp");
    ASSERT_EQ(mkfifo((folder / "pipe.bmp").c_str(), 0600), 0);
    // A link to a regular file counts as a file; a folder, a named pipe, a device, a missing name
    // and the empty name do not.
    const struct {
        std::string name;
        bool exists;
    } cases[] = {
        {folder / "file.bmp", true},    {folder / "link.bmp", true}, {folder / "folder.bmp", false},
        {folder / "pipe.bmp", false},   {"/dev/null", false},        {folder / "none.bmp", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

TEST(ExecuteFile, FailuresToStartGiveTheirCodes) {
    TempFolder folder;
    std::ofstream(folder / "page.html") << "<html></html>";
    std::ofstream(folder / "garbage") << "\x01\x02 no program";
    chmod((folder / "garbage").c_str(), 0755);
    // PATH names a folder that does not exist, so no opener can be found.
    ScopedEnvironment path("PATH", (folder / "empty").c_str());

    EXPECT_EQ(ExecuteFile("page.html", "", folder.Path(), SW_SHOW), SE_ERR_NOASSOC) << "no opener on PATH";
    EXPECT_EQ(ExecuteFile("garbage", "", folder.Path(), SW_HIDE), SE_ERR_NOASSOC)
        << "marked executable but no program: it goes to the opener, and there is none";
    // A full path with a missing working folder gives SE_ERR_PNF, while a bare name in a missing
    // folder gives SE_ERR_FNF.
    EXPECT_EQ(ExecuteFile(folder / "page.html", "", folder / "none", SW_SHOW), SE_ERR_PNF);
}

// The opener ends at once when nothing can show the file; while it runs the viewer itself
// it goes on, which must not hold the caller.
TEST(ExecuteFile, AnOpenerThatFailsGives31AndOneStillRunningCountsAsStarted) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "bin");
    std::ofstream(folder / "page.html") << "<html></html>";
    ScopedEnvironment path("PATH", (folder / "bin").c_str());
    const std::string pidFile = folder / "opener pid";
    ScopedEnvironment record("RECORD", pidFile.c_str());
    // An opener that exits nonzero or is killed gives SE_ERR_NOASSOC; one that exits 0 or keeps
    // running counts as started.
    const struct {
        const char* name;
        const char* opener;
        bool started;
    } cases[] = {
        {"nothing can show it", "echo 'no method available' >&2; exit 3\n", false},
        {"killed", "kill -KILL $$\n", false},
        {"handed to the viewer", "exit 0\n", true},
        {"runs the viewer itself", "echo $$ > \"$RECORD.tmp\" && /bin/mv \"$RECORD.tmp\" \"$RECORD\"; exec /bin/sleep 60\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteScript(folder / "bin/xdg-open", c.opener);
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t result = ExecuteFile("page.html", "", folder.Path(), SW_SHOW);
        // The last opener sleeps 60 seconds, so returning within 5 shows that ExecuteFile does not
        // wait for the opener to end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        if (c.started)
            EXPECT_GT(result, 32);
        else
            EXPECT_EQ(result, SE_ERR_NOASSOC);
    }
    // The still-running opener wrote its pid; killing it keeps its sleep from outliving the test.
    const std::string pid = WaitForFile(pidFile);
    ASSERT_FALSE(pid.empty());
    kill(std::stoi(pid), SIGKILL);
}
