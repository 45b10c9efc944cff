/*
 * Checks RegistryKey against a REGEDIT4 text file kept in the user's config folder, with each test
 * giving itself a fresh folder through TempConfigHome. A key must be constructed before it is read
 * or written; constructing it adds the key's section to the file, reads leave the file as it is,
 * and each write puts a whole new file in place of the old one. The tests cover where the file
 * lies, how texts, integers and Booleans are stored and read back, and how names match without
 * case. They also check that content the key does not know is kept, and that damaged, oversized,
 * non-regular or linked files are refused. Further tests cover unwritable files, two writer
 * processes at once, conditional writes and the owner and mode of a file that root writes.
 */
#include "registry/RegistryKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PlainUser.h"
#include "TempConfigHome.h"
#include "core/Exceptions.h"
#include "registry/RegistryFile.h"

namespace {

// kKey is the path below HKEY_CURRENT_USER. kHeaderAndKey is exactly what opening kKey leaves in
// an empty file: the header, a blank line, the key's section line and a closing blank line.
constexpr char kKey[] = "Software\\Ruv\\Mosaiva";
constexpr char kHeaderAndKey[] = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva]\n\n";

/// The registry file holding one value `data` as "V" in section "S" of kKey.
std::string FileWithValue(const std::string& data) {
    // For example, FileWithValue(R"("1")") yields a file whose only section is kKey's subkey S,
    // holding the line "V"="1" and ending with a blank line.
    return std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\S]\n\"V\"=") + data + "\n\n";
}

}  // namespace

// Only constructing the key changes the file. Reading a value that is missing returns the given
// default each time, including both defaults of ReadBool.
TEST(RegistryKey, FileLiesInTheConfigFolderAndOpeningCreatesOnlyTheKey) {
    TempConfigHome home;
    EXPECT_EQ(RegistryKey::FilePath(), home.RegistryPath());

    RegistryKey key(kKey);
    EXPECT_EQ(home.ReadRegistry(), kHeaderAndKey);
    EXPECT_EQ(key.ReadString("S", "V", "dflt"), "dflt");
    EXPECT_EQ(key.ReadInteger("S", "V", -4), -4);
    EXPECT_TRUE(key.ReadBool("S", "V", true));
    EXPECT_FALSE(key.ReadBool("S", "V", false));
    EXPECT_EQ(home.ReadRegistry(), kHeaderAndKey) << "reads change nothing";

    // Without XDG_CONFIG_HOME, or with a relative one, the file lies under ~/.config.
    const ScopedEnvironment userHome("HOME", "/home/someone");
    // A relative XDG_CONFIG_HOME and an unset one both fall back to HOME plus .config.
    for (const char* configHome : {"relative/config", static_cast<const char*>(nullptr)}) {
        const ScopedEnvironment xdg("XDG_CONFIG_HOME", configHome);
        EXPECT_EQ(RegistryKey::FilePath(), "/home/someone/.config/mosaiva/HKEY_CURRENT_USER.reg");
    }
}

// Each case pairs a text with its form in the file. Printable text, non-ASCII included, is quoted,
// with a quote or backslash escaped by a backslash. A text holding a tab or line break is stored
// as hex(1) bytes ending in 00.
TEST(RegistryKey, TextsSurviveTheRoundTripInTheirStoredForm) {
    const struct {
        std::string text;
        std::string stored;
    } cases[] = {
        {"/home/me/sea.jpg", R"("/home/me/sea.jpg")"},
        {"", R"("")"},
        {R"(a"b\c)", R"("a\"b\\c")"},
        {"海の写真.png", "\"海の写真.png\""},
        {"tab\tand\nbreak", "hex(1):74,61,62,09,61,6e,64,0a,62,72,65,61,6b,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempConfigHome home;
        RegistryKey key(kKey);
        key.WriteString("S", "V", c.text);
        EXPECT_EQ(home.ReadRegistry(), std::string(kHeaderAndKey) + "[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\S]\n\"V\"=" +
                                           c.stored + "\n\n");
        EXPECT_EQ(key.ReadString("S", "V", "dflt"), c.text);

        // The inode shows whether the file was replaced, because every write that changes
        // something puts a new file in place of the old one.
        const ino_t before = home.RegistryInode();
        key.WriteString("S", "V", c.text);
        EXPECT_EQ(home.RegistryInode(), before) << "writing the stored text again leaves the file alone";
    }

    TempConfigHome home;
    RegistryKey key(kKey);
    // This is a 10-byte string with a NUL at index 5, so only the first five characters are
    // stored.
    key.WriteString("S", "V", std::string("up to\0here", 10));
    EXPECT_EQ(key.ReadString("S", "V", ""), "up to") << "a text ends at its first NUL";
    // The lowest int32 value is written as -2147483647 - 1 because the literal 2147483648 does not
    // fit in an int. The three values that follow show that integers and Booleans are stored as
    // quoted decimal text.
    key.WriteInteger("S", "I", -2147483647 - 1);
    key.WriteBool("S", "T", true);
    key.WriteBool("S", "F", false);
    EXPECT_EQ(key.ReadString("S", "I", ""), "-2147483648");
    EXPECT_EQ(key.ReadString("S", "T", ""), "1");
    EXPECT_EQ(key.ReadString("S", "F", ""), "0");
}

// Only decimal text is accepted, with optional leading spaces and an optional sign. Trailing
// spaces, a leading tab, hexadecimal, exponents, empty text and values outside int32 all give the
// default 77. For example, "007" reads as 7 and "2147483648" reads as 77.
TEST(RegistryKey, IntegersAndBooleansConvertTheStoredText) {
    const struct {
        const char* stored;
        std::int32_t number;  // read with default 77
    } cases[] = {
        {"12", 12},         {"  12", 12},         {"12 ", 77},          {"+7", 7},
        {"-9", -9},         {"007", 7},           {"", 77},             {"abc", 77},
        {"- 1", 77},        {"1e3", 77},          {"0x10", 77},         {"\t5", 77},
        {"2147483647", 2147483647},               {"-2147483648", -2147483647 - 1},
        {"2147483648", 77}, {"-2147483649", 77},  {"99999999999999999999", 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        TempConfigHome home;
        RegistryKey key(kKey);
        key.WriteString("S", "V", c.stored);
        EXPECT_EQ(key.ReadInteger("S", "V", 77), c.number);
        // A Boolean is the integer read with default 0 or 1, true when not 0.
        EXPECT_EQ(key.ReadBool("S", "V", false), c.number != 77 ? c.number != 0 : false);
        EXPECT_EQ(key.ReadBool("S", "V", true), c.number != 77 ? c.number != 0 : true);
    }
}

// The file spells the key path, the section and the value name in other cases than the caller. The
// read still finds them, and the write changes only the data, keeping every stored spelling.
TEST(RegistryKey, NamesMatchWithoutCaseAndKeepTheirStoredSpelling) {
    TempConfigHome home;
    home.WriteRegistry("REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\ruv\\MOSAIVA\\settings]\n\"SIZE\"=\"4\"\n\n");
    RegistryKey key(kKey);
    EXPECT_EQ(key.ReadInteger("Settings", "Size", 8), 4);
    key.WriteInteger("SETTINGS", "size", 9);
    EXPECT_EQ(home.ReadRegistry(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\ruv\\MOSAIVA\\settings]\n\"SIZE\"=\"9\"\n\n");
}

// The unknown part holds a comment, the default value @, a dword, a hex value continued over two
// lines, a hex(7) value and a comment inside kKey's own section. All of it must come back
// unchanged.
TEST(RegistryKey, AWriteKeepsKeysValuesAndCommentsItDoesNotKnow) {
    const std::string unknown =
        "REGEDIT4\n\n"
        "; kept by hand\n\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "@=\"default\"\n"
        "\"Count\"=dword:0000000a\n"
        "\"Blob\"=hex:01,02,\\\n  03,04\n"
        "\"List\"=hex(7):61,00,00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva]\n"
        "; a note\n"
        "\"Mixed\"=\"x\"\n\n";
    const std::string desktop =
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
        "\"Wallpaper\"=\"/tmp/a.bmp\"\n";
    TempConfigHome home;
    home.WriteRegistry(unknown + desktop + "\n");
    // The section argument is a path of subkeys below the key, so "Desktop" under "Control Panel"
    // names an existing section.
    RegistryKey(kKey).WriteString("Settings", "Size", "8");
    RegistryKey("Control Panel").WriteString("Desktop", "TileWallpaper", "1");
    // A new subkey follows its parent's keys; a new value ends its key.
    EXPECT_EQ(home.ReadRegistry(), unknown +
                                       "[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n"
                                       "\"Size\"=\"8\"\n\n" +
                                       desktop + "\"TileWallpaper\"=\"1\"\n\n");
    // An empty section and an empty value name read the key's own default value, which the file
    // writes as @.
    EXPECT_EQ(RegistryKey("Software\\Other").ReadString("", "", "none"), "default");
}

// The file has a section for Settings\Old but none for Settings itself. The write adds a Settings
// section, and the deeper section stays readable through a two-level section path.
TEST(RegistryKey, ASectionKnownOnlyByItsSubkeysGetsItsOwnLineOnAWrite) {
    TempConfigHome home;
    const std::string subkey = "[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings\\Old]\n\"A\"=\"1\"\n\n";
    home.WriteRegistry(std::string(kHeaderAndKey) + subkey);
    RegistryKey(kKey).WriteString("Settings", "Size", "8");
    EXPECT_EQ(RegistryKey(kKey).ReadString("Settings", "Size", ""), "8");
    EXPECT_EQ(RegistryKey(kKey).ReadString("Settings\\Old", "A", ""), "1");
}

// A dword, a binary, a multi-string or a qword value throws on every kind of read, even one given
// a default. The hex(1) and hex(2) forms read as text, with or without the closing 00 byte, so 38
// reads as "8" and then as 8.
TEST(RegistryKey, ValuesOfOtherTypesCannotBeReadAsText) {
    for (const char* data : {"dword:0000000a", "hex:38,00", "hex(7):38,00,00", "hex(b):08,00,00,00,00,00,00,00"}) {
        SCOPED_TRACE(data);
        TempConfigHome home;
        home.WriteRegistry(FileWithValue(data));
        RegistryKey key(kKey);
        EXPECT_THROW(key.ReadString("S", "V", ""), ERegistryException);
        EXPECT_THROW(key.ReadInteger("S", "V", 0), ERegistryException);
        EXPECT_THROW(key.ReadBool("S", "V", false), ERegistryException);
    }
    for (const char* data : {"hex(1):38,00", "hex(2):38,00", "hex(1):38"}) {
        SCOPED_TRACE(data);
        TempConfigHome home;
        home.WriteRegistry(FileWithValue(data));
        EXPECT_EQ(RegistryKey(kKey).ReadInteger("S", "V", 0), 8);
    }
}

// Each text fails in one way: a wrong header, no header, a value before any key, an unclosed
// bracket, an unclosed quote, the unknown escape \q, text after the data, a dword without eight
// digits, a one-digit hex byte, a continuation with nothing after it, bare data or an unquoted
// name. Opening throws with the file's path in the message and leaves the file untouched.
TEST(RegistryKey, AFileThatCannotBeParsedRaisesAndIsNeverRewritten) {
    const char* damaged[] = {
        "REGEDIT5\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva]\n",
        "\"V\"=\"1\"\n",
        "REGEDIT4\n\n\"V\"=\"before any key\"\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"V\"=\"open\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"V\"=\"a\\qb\"\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"V\"=\"a\" trailing\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"V\"=dword:123\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"V\"=hex:1,02\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"V\"=hex:01,\\\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"V\"=42\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\nV=\"1\"\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        TempConfigHome home;
        home.WriteRegistry(text);
        try {
            RegistryKey key(kKey);
            ADD_FAILURE() << "opened a damaged file";
        } catch (const ERegistryException& e) {
            EXPECT_NE(std::string(e.what()).find(home.RegistryPath()), std::string::npos) << e.what();
        }
        EXPECT_EQ(home.ReadRegistry(), text);
    }

    // Damaged after the key was opened: a write raises, the file stays.
    TempConfigHome home;
    RegistryKey key(kKey);
    // The file is damaged after the key was opened. The write still throws, so a write parses the
    // file anew rather than relying on what the constructor read.
    home.WriteRegistry("garbage\n");
    EXPECT_THROW(key.WriteString("S", "V", "x"), ERegistryException);
    EXPECT_EQ(home.ReadRegistry(), "garbage\n");
}

TEST(RegistryKey, AFileUpToOneMebibyteIsReadAndALargerOneIsRefused) {
    // The limit is 1 MiB, that is 1048576 bytes, and this file is built to be exactly that size.
    constexpr std::size_t kLimit = 1 << 20;
    // As many short keys and values as fit: the most work a file of that size can ask for.
    std::string text = "REGEDIT4\n\n";
    // The first half of the file is filled with empty keys named by numbers.
    for (int i = 0; text.size() < kLimit / 2; ++i) text += "[HKEY_CURRENT_USER\\" + std::to_string(i) + "]\n\n";
    text += "[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\S]\n\"V\"=\"7\"\n";
    // Then come empty values until fewer than 20 bytes are left.
    for (int i = 0; text.size() < kLimit - 20; ++i) text += "\"" + std::to_string(i) + "\"=\"\"\n";
    // A comment of semicolons fills the gap. Subtracting 2 leaves room for the closing "\n\n", so
    // the total comes to exactly kLimit.
    text += std::string(kLimit - 2 - text.size(), ';') + "\n\n";
    ASSERT_EQ(text.size(), kLimit);

    TempConfigHome home;
    home.WriteRegistry(text);
    RegistryKey key(kKey);
    EXPECT_EQ(key.ReadInteger("S", "V", 0), 7);
    key.WriteInteger("S", "V", 8);
    std::string changed = text;
    // Changing 7 to 8 keeps the size the same, so the file stays at the limit and the write is
    // allowed.
    changed.replace(changed.find("\"V\"=\"7\""), 7, "\"V\"=\"8\"");
    EXPECT_EQ(home.ReadRegistry(), changed);

    // A write that would take the file beyond the limit is refused, so the file stays
    // one that can be read and repaired.
    try {
        // Adding a new line for W would make the file longer than 1 MiB, so the write throws,
        // names the path and leaves the file as it was.
        key.WriteString("S", "W", "x");
        ADD_FAILURE() << "wrote a file beyond the limit";
    } catch (const ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find(home.RegistryPath()), std::string::npos) << e.what();
    }
    EXPECT_EQ(home.ReadRegistry(), changed);

    // One byte over the limit: a new key refuses to open, and the key that is already open refuses
    // to write.
    home.WriteRegistry(text + "\n");
    try {
        RegistryKey beyond(kKey);
        ADD_FAILURE() << "read a file beyond the limit";
    } catch (const ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find(home.RegistryPath()), std::string::npos) << e.what();
    }
    EXPECT_THROW(key.WriteInteger("S", "V", 9), ERegistryException);
    EXPECT_EQ(home.ReadRegistry(), text + "\n");
}

// A folder, a FIFO with no writer, and a link to /dev/zero, which never ends. Opening the key must
// refuse each one with the path in the message and must leave the entry of the same type.
TEST(RegistryKey, ARegistryPathThatIsNoRegularFileRaisesNamingIt) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        std::filesystem::file_type type;
    } cases[] = {
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         std::filesystem::file_type::directory},
        {"pipe without writer", [](const std::string& p) { mkfifo(p.c_str(), 0600); },
         std::filesystem::file_type::fifo},
        {"endless device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         std::filesystem::file_type::character},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempConfigHome home;
        std::filesystem::create_directories(home.Path() + "/mosaiva");
        c.make(home.RegistryPath());
        try {
            RegistryKey key(kKey);
            ADD_FAILURE() << "opened a registry that is no file";
        } catch (const ERegistryException& e) {
            EXPECT_NE(std::string(e.what()).find(home.RegistryPath()), std::string::npos) << e.what();
        }
        EXPECT_EQ(std::filesystem::status(home.RegistryPath()).type(), c.type);
    }
}

// The registry path is a link to a file in another folder. The write replaces the target, the link
// stays a link, and each folder holds only one entry, so no temporary file is left.
TEST(RegistryKey, AWriteThroughALinkedFileReplacesItsTargetAndKeepsTheLink) {
    TempConfigHome home;
    const TempFolder elsewhere;
    const std::string target = elsewhere / "settings.reg";
    std::ofstream(target) << FileWithValue(R"("1")");
    std::filesystem::create_directories(home.Path() + "/mosaiva");
    std::filesystem::create_symlink(target, home.RegistryPath());

    RegistryKey key(kKey);
    key.WriteString("S", "V", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(home.RegistryPath()));
    EXPECT_EQ(home.ReadRegistry(), FileWithValue(R"("2")"));
    for (const std::string& folder : {home.Path() + "/mosaiva", elsewhere.Path()})
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
            << folder << " holds a temporary file";
}

// A link owned by another user in a world-writable sticky folder must not be followed. This is
// checked both for opening and for a conditional write, each with the path and the words "symbolic
// link" in the message. The target is checked both when it exists and when it has not been made
// yet, and it never changes.
TEST(RegistryKey, AnotherUsersLinkInAStickyFolderForAllIsNeitherReadNorWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "a file of ours" : "a file of ours not yet made");
        TempConfigHome home;
        const TempFolder elsewhere;
        const std::string ours = elsewhere / "ours.conf";
        if (targetExists) std::ofstream(ours) << FileWithValue(R"("1")");
        const std::string folder = home.Path() + "/mosaiva";
        std::filesystem::create_directories(folder);
        chmod(folder.c_str(), 01777);
        std::filesystem::create_symlink(ours, home.RegistryPath());
        GiveToPlainUser(home.RegistryPath());

        for (const std::function<void()>& access : std::vector<std::function<void()>>{
                 [] { RegistryKey key(kKey); },
                 [] { RegistryKey::WriteStringsIfUnchanged(kKey, "S", {{"V", std::nullopt, "2", true}}); }}) {
            try {
                access();
                ADD_FAILURE() << "the link was followed";
            } catch (const ERegistryException& e) {
                EXPECT_NE(std::string(e.what()).find(home.RegistryPath()), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("シンボリックリンク"), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(home.ReadRegistry(), targetExists ? FileWithValue(R"("1")") : "");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    }
}

// As the plain user, with the file at mode 0400, writing the same "7" again succeeds because
// nothing changes. Writing "8" must throw with the path and EACCES's text. The child returns 0 on
// success, 1 if nothing threw, 2 for a wrong message and 3 if it could not drop root's rights.
TEST(RegistryKey, AFileTheUserMayNotWriteServesEveryPassThatChangesNothing) {
    if (!CanDropRootRights()) GTEST_SKIP() << "cannot run without root's rights here";
    TempConfigHome home;
    const std::string stored = FileWithValue(R"("7")");
    home.WriteRegistry(stored);
    chmod(home.RegistryPath().c_str(), 0400);
    GiveToPlainUser(home.Path());
    const int code = RunInChild([&] {
        if (!DropRootRights()) return 3;
        RegistryKey key(kKey);
        key.WriteString("S", "V", "7");
        try {
            key.WriteString("S", "V", "8");
        } catch (const ERegistryException& e) {
            const std::string message = e.what();
            return message.find(home.RegistryPath()) != std::string::npos &&
                           message.find(std::strerror(EACCES)) != std::string::npos
                       ? 0
                       : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(home.ReadRegistry(), stored);
}

// XDG_CONFIG_HOME points at a regular file, so the folder cannot be made. The message must name
// the full file path below it.
TEST(RegistryKey, AKeyThatCannotBeCreatedRaisesNamingTheFile) {
    TempConfigHome home;
    const std::string blocker = home.Path() + "/not-a-folder";
    std::ofstream(blocker) << "x";
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", blocker.c_str());
    try {
        RegistryKey key(kKey);
        ADD_FAILURE() << "created a key below a file";
    } catch (const ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find(blocker + "/mosaiva/HKEY_CURRENT_USER.reg"), std::string::npos)
            << e.what();
    }
}

// Two forked processes each write 40 values three times, with prefixes A and B. Every value must
// end at its last round, for example B7 = 2*1000 + 7 = 2007. Neither process may lose the other's
// values, and no temporary file may be left.
TEST(RegistryKey, WritersInTwoProcessesLoseNoValueOfEither) {
    TempConfigHome home;
    constexpr int kValues = 40;
    constexpr int kRounds = 3;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            int status = 0;
            try {
                RegistryKey key(kKey);
                for (int round = 0; round < kRounds; ++round)
                    for (int i = 0; i < kValues; ++i)
                        key.WriteInteger("Settings", std::string(1, static_cast<char>('A' + w)) + std::to_string(i),
                                         round * 1000 + i);
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryKey key(kKey);
    for (char w : {'A', 'B'})
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(key.ReadInteger("Settings", std::string(1, w) + std::to_string(i), -1),
                      (kRounds - 1) * 1000 + i)
                << w << i;
    const auto entries = std::distance(std::filesystem::directory_iterator(home.Path() + "/mosaiva"), {});
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

// read is what the caller last saw (nullopt means missing), meanwhile is the file's data at the
// start of the pass, and after is what the file holds at the end. A value is stored only where the
// file still holds what was read, or already holds the new text. For example, with read "1" and
// the file at "2", the new "2" counts as stored and is reported.
TEST(RegistryKey, AConditionalWriteStoresOnlyWhereTheFileStillHoldsWhatWasRead) {
    const std::optional<std::string> missing;
    const struct {
        const char* name;
        std::optional<std::string> read;
        const char* meanwhile;  // the value's data when the pass begins; nullptr: missing
        const char* after;      // nullptr: still missing
        bool reported;
    } cases[] = {
        {"unchanged since read", "1", R"("1")", R"("2")", true},
        {"changed by another", "1", R"("3")", R"("3")", false},
        {"missing and still missing", missing, nullptr, R"("2")", true},
        {"missing, then stored by another", missing, R"("3")", R"("3")", false},
        {"removed by another", "1", nullptr, nullptr, false},
        {"missing, then stored with another type", missing, "dword:00000003", "dword:00000003", false},
        {"another stored the same text", "1", R"("2")", R"("2")", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfigHome home;
        // A second value shows that one pass handles each value on its own.
        const std::string other = "\"W\"=\"0\"\n";
        home.WriteRegistry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\S]\n" +
                           (c.meanwhile ? std::string("\"V\"=") + c.meanwhile + "\n" : "") + other);
        // W always matches its read "0", so it is always stored and comes last in the result. V
        // comes first only when it is reported.
        const auto stored = RegistryKey::WriteStringsIfUnchanged(kKey, "S", {{"V", c.read, "2"}, {"W", "0", "5"}});
        ASSERT_EQ(stored.size(), c.reported ? 2u : 1u);
        EXPECT_EQ(stored.back().name, "W");
        EXPECT_EQ(stored.front().name, c.reported ? "V" : "W");
        // FindData returns the raw stored data, quotes included, or nullptr when the value is
        // missing.
        const RegistryFile file = RegistryFile::Parse(home.ReadRegistry(), home.RegistryPath());
        const std::string* data = file.FindData("HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\S", "V");
        if (c.after)
            EXPECT_EQ(data ? *data : "<missing>", c.after);
        else
            EXPECT_EQ(data, nullptr);
        EXPECT_EQ(RegistryKey(kKey).ReadString("S", "W", ""), "5");
    }

    // A pass whose every value another program has changed leaves the file alone.
    TempConfigHome home;
    home.WriteRegistry(FileWithValue(R"("3")"));
    const ino_t before = home.RegistryInode();
    // When no value is stored, the result is empty and the file keeps its inode, so it was not
    // replaced.
    EXPECT_TRUE(RegistryKey::WriteStringsIfUnchanged(kKey, "S", {{"V", "1", "2"}}).empty());
    EXPECT_EQ(home.RegistryInode(), before);
}

TEST(RegistryKey, AWriteAsRootKeepsTheUsersFileTheUsersWithItsMode) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    TempConfigHome home;
    home.WriteRegistry(FileWithValue(R"("1")"));
    GiveToPlainUser(home.Path());
    chmod(home.RegistryPath().c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(stat(home.RegistryPath().c_str(), &before), 0);
    // This makes sure GiveToPlainUser really gave the file to a user other than root.
    ASSERT_NE(before.st_uid, 0u) << "no plain user to give the file to";

    RegistryKey(kKey).WriteString("S", "V", "2");
    struct stat after {};
    ASSERT_EQ(stat(home.RegistryPath().c_str(), &after), 0);
    // Root's write replaces the file with a new inode, yet the new file keeps the user's uid, gid
    // and mode 0640.
    EXPECT_NE(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(home.ReadRegistry(), FileWithValue(R"("2")"));
}
