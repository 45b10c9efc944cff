/*
 * Tests the settings record TMosvReg against a registry file kept in a temporary configuration
 * home. Constructing a record reads the Settings subkey and fills in defaults for missing values;
 * Save, TMosvReg::Free and the destructor write values back. The tests cover the defaults and the
 * order in which they are written, how a read-and-write pass normalises stored text, and how the
 * setters clamp values. They also check that a value of another type stops reading before anything
 * is written, and how write failures reach the caller on release and during unwinding. Finally, a
 * pass writes only what the record changed or filled in, and leaves values that another program
 * stored meanwhile as they are.
 */
#include "URegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "PlainUser.h"
#include "TempConfigHome.h"
#include "core/Exceptions.h"
#include "registry/RegistryKey.h"

namespace {

constexpr char kKeyLine[] = "[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva]\n";
constexpr char kSettingsLine[] = "[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n";

// Reads one value under Settings as text, giving "<missing>" when the value is absent so that an
// absent value can be told apart from any stored one.
std::string StoredText(const std::string& name) {
    return RegistryKey("Software\\Ruv\\Mosaiva").ReadString("Settings", name, "<missing>");
}

}  // namespace

TEST(SettingsRecord, FirstRunReadsDefaultsAndItsReleaseWritesThemInWriteOrder) {
    TempConfigHome home;
    auto reg = std::make_unique<TMosvReg>();
    // Constructing the record creates only the key; the Settings subkey and its values first
    // appear when the record is released.
    EXPECT_EQ(home.ReadRegistry(), std::string("REGEDIT4\n\n") + kKeyLine + "\n") << "the key, not yet the subkey";
    EXPECT_EQ(reg->Size, 8);
    EXPECT_EQ(reg->XY, 0);
    EXPECT_EQ(reg->BmpFileName, "");
    EXPECT_EQ(reg->OutBmpFileName, "_mosvn.bmp");
    EXPECT_EQ(reg->UnitType, utSankaku);
    EXPECT_FALSE(reg->Brightness || reg->ShadeOff || reg->Shuffle);
    EXPECT_EQ(reg->TransType, ttBasic);
    EXPECT_EQ(reg->DllFileName, "");
    EXPECT_EQ(reg->Rotate, 3);
    EXPECT_EQ(reg->ImageFolderName, "");
    EXPECT_EQ(reg->ImageSource, isFile);

    // Free writes every value and resets the pointer, so the record cannot be released twice.
    // Values are written in the record's own order, and enums are written as codes: utSankaku as
    // 0, ttBasic as 1 and isFile as 0.
    TMosvReg::Free(reg);
    EXPECT_EQ(reg, nullptr);
    EXPECT_EQ(home.ReadRegistry(), std::string("REGEDIT4\n\n") + kKeyLine + "\n" + kSettingsLine +
                                       "\"Size\"=\"8\"\n"
                                       "\"XY\"=\"0\"\n"
                                       "\"BmpFileName\"=\"\"\n"
                                       "\"OutBmpFileName\"=\"_mosvn.bmp\"\n"
                                       "\"UnitType\"=\"0\"\n"
                                       "\"Brightness\"=\"0\"\n"
                                       "\"ShadeOff\"=\"0\"\n"
                                       "\"Shuffle\"=\"0\"\n"
                                       "\"TransType\"=\"1\"\n"
                                       "\"DllFileName\"=\"\"\n"
                                       "\"Rotate\"=\"3\"\n"
                                       "\"ImageFolderName\"=\"\"\n"
                                       "\"ImageSource\"=\"0\"\n\n");
}

TEST(SettingsRecord, AReadAndWritePassNormalisesStoredValues) {
    // Each case stores one value, runs a record through construction and Free, and compares what
    // was written back. A leading blank is accepted but a trailing one is not (" 12" keeps 12, "12
    // " falls back to 8), and text that is not a number gives the default. Rotate outside 2..20
    // becomes 2, an unknown UnitType code becomes -1 and a nonzero boolean becomes 1. TransType
    // other than 2 becomes 1, ImageSource other than 1 becomes 0, and Size 100 stays because Size
    // has no range on reading.
    const struct {
        const char* name;
        const char* stored;
        const char* written;
    } cases[] = {
        {"Size", " 12", "12"},       {"Size", "12 ", "8"},         {"Size", "100", "100"},
        {"XY", "-9", "-9"},          {"Rotate", "abc", "3"},       {"Rotate", "1", "2"},
        {"Rotate", "21", "2"},       {"Rotate", "20", "20"},       {"UnitType", "9", "-1"},
        {"UnitType", "6", "6"},      {"UnitType", "7", "7"},       {"Brightness", "2", "1"},
        {"Brightness", "yes", "0"},  {"Shuffle", "-1", "1"},       {"TransType", "0", "1"},
        {"TransType", "2", "2"},     {"ImageSource", "2", "0"},    {"ImageSource", "1", "1"},
        {"OutBmpFileName", "", ""},  {"BmpFileName", "/p/a b.jpg", "/p/a b.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " \"" + c.stored + "\"");
        // A fresh home for each case keeps one case's written values out of the next.
        TempConfigHome home;
        home.WriteRegistry(std::string("REGEDIT4\n\n") + kSettingsLine + "\"" + c.name + "\"=\"" + c.stored + "\"\n");
        auto reg = std::make_unique<TMosvReg>();
        TMosvReg::Free(reg);
        EXPECT_EQ(StoredText(c.name), c.written);
    }

    TempConfigHome home;
    home.WriteRegistry(std::string("REGEDIT4\n\n") + kSettingsLine +
                       "\"UnitType\"=\"6\"\n\"ImageSource\"=\"1\"\n\"TransType\"=\"2\"\n\"Size\"=\"100\"\n");
    // A record that is only read maps the stored codes to enums: UnitType 6 to utReserved,
    // ImageSource 1 to isFolder and TransType 2 to ttDll.
    const TMosvReg reg;
    EXPECT_EQ(reg.UnitType, utReserved);
    EXPECT_EQ(reg.ImageSource, isFolder);
    EXPECT_EQ(reg.TransType, ttDll);
    EXPECT_EQ(reg.Size, 100) << "no range is applied when reading";
}

TEST(SettingsRecord, SettersKeepValuesInsideTheirRanges) {
    TempConfigHome home;
    TMosvReg reg;
    // Size takes 8..64, and outside that it becomes 8; XY takes -5..5, and outside that it becomes
    // 0; Rotate takes 2..20, and outside that it becomes 2, not its default 3.
    const struct {
        void (TMosvReg::*set)(std::int32_t);
        std::int32_t TMosvReg::*field;
        std::int32_t value, result;
    } cases[] = {
        {&TMosvReg::SetSize, &TMosvReg::Size, 100, 8},  {&TMosvReg::SetSize, &TMosvReg::Size, 7, 8},
        {&TMosvReg::SetSize, &TMosvReg::Size, 64, 64},  {&TMosvReg::SetSize, &TMosvReg::Size, 8, 8},
        {&TMosvReg::SetXY, &TMosvReg::XY, -6, 0},       {&TMosvReg::SetXY, &TMosvReg::XY, -5, -5},
        {&TMosvReg::SetXY, &TMosvReg::XY, 5, 5},        {&TMosvReg::SetXY, &TMosvReg::XY, 6, 0},
        {&TMosvReg::SetRotate, &TMosvReg::Rotate, 1, 2}, {&TMosvReg::SetRotate, &TMosvReg::Rotate, 20, 20},
        {&TMosvReg::SetRotate, &TMosvReg::Rotate, 21, 2},
    };
    for (const auto& c : cases) {
        // -100 lies outside every range, so a setter that left the field alone would fail the
        // check.
        reg.*c.field = -100;
        (reg.*c.set)(c.value);
        EXPECT_EQ(reg.*c.field, c.result) << "value " << c.value;
    }
}

// A dword where a string is expected makes the constructor throw ERegistryException; no record
// exists to release, so the file stays byte for byte as stored.
TEST(SettingsRecord, AValueOfAnotherTypeStopsTheRecordAndNothingIsWritten) {
    TempConfigHome home;
    const std::string stored = std::string("REGEDIT4\n\n") + kKeyLine + "\n" + kSettingsLine +
                               "\"Size\"=\"12\"\n\"Rotate\"=dword:00000005\n\n";
    home.WriteRegistry(stored);
    EXPECT_THROW(TMosvReg(), ERegistryException);
    EXPECT_EQ(home.ReadRegistry(), stored);
}

TEST(SettingsRecord, SaveAndReleaseWriteTheHeldValues) {
    TempConfigHome home;
    auto reg = std::make_unique<TMosvReg>();
    reg->BmpFileName = "/pictures/sea.jpg";
    reg->SetSize(16);
    reg->Save();
    EXPECT_EQ(StoredText("BmpFileName"), "/pictures/sea.jpg");
    EXPECT_EQ(StoredText("Size"), "16");

    // A failed write during the release reaches the caller, and the record is gone.
    reg->SetXY(-2);
    // With the file damaged, the write inside Free throws; Free still resets the pointer, and the
    // damaged text is left unchanged.
    home.WriteRegistry("damaged\n");
    EXPECT_THROW(TMosvReg::Free(reg), ERegistryException);
    EXPECT_EQ(reg, nullptr);
    EXPECT_EQ(home.ReadRegistry(), "damaged\n");

    // A record that an exception takes away still writes its values, and throws nothing.
    home.WriteRegistry("");
    // The record's destructor runs while EAbort unwinds the stack and still writes DllFileName.
    EXPECT_THROW(
        {
            auto held = std::make_unique<TMosvReg>();
            held->DllFileName = "/plugins/p.so";
            throw EAbort("picked no picture");
        },
        EAbort);
    EXPECT_EQ(StoredText("DllFileName"), "/plugins/p.so");
    // ... and when that write fails too, the first error is the one that goes on.
    EXPECT_THROW(
        {
            TMosvReg held;
            home.WriteRegistry("damaged\n");
            throw EAbort("picked no picture");
        },
        EAbort);
}

TEST(SettingsRecord, APassWritesOnlyWhatTheRecordChangedAndOnlyOverWhatItRead) {
    TempConfigHome home;
    auto first = std::make_unique<TMosvReg>();
    TMosvReg::Free(first);
    // Kept for comparison after the next pass; an unchanged inode shows that the file was not
    // rewritten.
    const ino_t stored = home.RegistryInode();
    auto unchanged = std::make_unique<TMosvReg>();
    unchanged->Save();
    TMosvReg::Free(unchanged);
    EXPECT_EQ(home.RegistryInode(), stored) << "a pass with nothing to change leaves the file alone";

    // A record is open while another program stores two values: its release writes what
    // its holder set, and what only reading made yields.
    auto run = std::make_unique<TMosvReg>();
    // A second key object stands in for another program writing the same Settings between this
    // record's read and its release.
    RegistryKey other("Software\\Ruv\\Mosaiva");
    other.WriteString("Settings", "Size", "20");
    other.WriteString("Settings", "BmpFileName", "/pictures/other.jpg");
    // The run read Size and BmpFileName but did not change them, so the other program's 20 and
    // picture stand; only DllFileName, which the holder set, is written.
    run->DllFileName = "/plugins/p.so";
    TMosvReg::Free(run);
    EXPECT_EQ(StoredText("Size"), "20");
    EXPECT_EQ(StoredText("BmpFileName"), "/pictures/other.jpg");
    EXPECT_EQ(StoredText("DllFileName"), "/plugins/p.so");

    // The window's store writes every value the window shows, also one it holds as read,
    // over what another program stored since; the multiplier, which it does not show, only
    // when its dialog set it.
    auto window = std::make_unique<TMosvReg>();
    // The window's Save writes Size and DllFileName as it read them, over the other program's 24
    // and q.so. Rotate 7 stands because the window writes the multiplier only after SetRotate.
    other.WriteStrings("Settings", {{"Size", "24"}, {"DllFileName", "/plugins/q.so"}, {"Rotate", "7"}});
    window->Save();
    EXPECT_EQ(StoredText("Size"), "20");
    EXPECT_EQ(StoredText("DllFileName"), "/plugins/p.so");
    EXPECT_EQ(StoredText("Rotate"), "7");
    other.WriteString("Settings", "Rotate", "9");
    window->SetRotate(5);
    window->Save();
    EXPECT_EQ(StoredText("Rotate"), "5");
    // XY has not changed since the last Save, so Free does not write it and the other program's 3
    // remains.
    other.WriteString("Settings", "XY", "3");
    TMosvReg::Free(window);
    EXPECT_EQ(StoredText("XY"), "3") << "the release stores only what changed since the store";
}

TEST(SettingsRecord, AValueMissingWhenReadThatAnotherProgramStoresMeanwhileStands) {
    TempConfigHome home;
    // Only ImageSource is stored, so every other value is filled in from its default on reading.
    home.WriteRegistry(std::string("REGEDIT4\n\n") + kSettingsLine + "\"ImageSource\"=\"1\"\n");
    // As a generator run holds its record while it picks a folder picture.
    auto run = std::make_unique<TMosvReg>();
    RegistryKey other("Software\\Ruv\\Mosaiva");
    other.WriteStrings("Settings", {{"Size", "20"}, {"Shuffle", "1"}});
    TMosvReg::Free(run);
    EXPECT_EQ(StoredText("Size"), "20");
    EXPECT_EQ(StoredText("Shuffle"), "1");
    // XY was missing for both writers, so the release gives it its default.
    EXPECT_EQ(StoredText("XY"), "0") << "the values nobody stored get their defaults";
    EXPECT_EQ(StoredText("ImageSource"), "1");

    // A value stored meanwhile with another type is left as it is, too.
    home.WriteRegistry(std::string("REGEDIT4\n\n") + kSettingsLine);
    auto held = std::make_unique<TMosvReg>();
    // A value that has become a dword since reading is left untouched on release and raises no
    // error there, while missing Size still gets its default 8.
    home.WriteRegistry(std::string("REGEDIT4\n\n") + kSettingsLine + "\"Rotate\"=dword:00000005\n");
    TMosvReg::Free(held);
    EXPECT_NE(home.ReadRegistry().find("\"Rotate\"=dword:00000005\n"), std::string::npos) << home.ReadRegistry();
    EXPECT_EQ(StoredText("Size"), "8");
    // What the settings window's user sets over a value that was missing is stored all the
    // same, though a run has filled the value in meanwhile.
    home.WriteRegistry(std::string("REGEDIT4\n\n") + kSettingsLine);
    auto window = std::make_unique<TMosvReg>();
    other.WriteString("Settings", "Size", "8");
    window->SetSize(20);
    window->Save();
    EXPECT_EQ(StoredText("Size"), "20");
    TMosvReg::Free(window);
}

TEST(SettingsRecord, AFileThatRefusesWritingLosesOnlyWhatReadingFilledIn) {
    // Root passes file mode checks, so the cases need a plain user for writes to be refused.
    if (!CanDropRootRights()) GTEST_SKIP() << "cannot run without root's rights here";
    const std::string complete = std::string("REGEDIT4\n\n") + kSettingsLine +
                                 "\"Size\"=\"8\"\n\"XY\"=\"0\"\n\"BmpFileName\"=\"\"\n\"OutBmpFileName\"=\"_mosvn.bmp\"\n"
                                 "\"UnitType\"=\"0\"\n\"Brightness\"=\"0\"\n\"ShadeOff\"=\"0\"\n\"Shuffle\"=\"0\"\n"
                                 "\"TransType\"=\"1\"\n\"DllFileName\"=\"\"\n\"Rotate\"=\"3\"\n"
                                 "\"ImageFolderName\"=\"\"\n\"ImageSource\"=\"0\"\n\n";
    // The three layouts: a read-only file missing values, a read-only folder whose file lacks the
    // key, and a read-only file that already holds every value.
    const struct {
        const char* what;
        std::string stored;
        mode_t fileMode, folderMode;
    } cases[] = {
        {"read-only file lacking values", std::string("REGEDIT4\n\n") + kSettingsLine + "\"Size\"=\"12\"\n\n", 0400, 0700},
        {"read-only folder, the file lacking the key", "REGEDIT4\n\n", 0600, 0500},
        {"read-only file holding every value", complete, 0400, 0700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempConfigHome home;
        home.WriteRegistry(c.stored);
        // The files are handed to the plain user first, so that after dropping rights the child
        // meets only the mode bits set below.
        GiveToPlainUser(home.Path());
        const std::string folder = home.Path() + "/mosaiva";
        chmod(home.RegistryPath().c_str(), c.fileMode);
        chmod(folder.c_str(), c.folderMode);
        const bool holdsEveryValue = c.stored == complete;
        // Runs in a forked child so the dropped rights stay there. The child returns 0 on success,
        // 1 if Save threw nothing, 2 if the message lacks the EACCES text and 3 if rights could
        // not be dropped.
        const int code = RunInChild([holdsEveryValue] {
            if (!DropRootRights()) return 3;
            // A run's release stores nothing and says nothing, and so does the window's
            // store of the values that the file already holds...
            auto run = std::make_unique<TMosvReg>();
            TMosvReg::Free(run);
            auto window = std::make_unique<TMosvReg>();
            // Only when the file holds every value does Save have nothing new to write, so only
            // then can it be required to stay silent.
            if (holdsEveryValue) window->Save();
            // ... but what the user chose is reported when it cannot be written.
            window->SetSize(16);
            try {
                window->Save();
            } catch (const ERegistryException& e) {
                return std::string(e.what()).find(std::strerror(EACCES)) != std::string::npos ? 0 : 2;
            }
            return 1;
        });
        // Write permission on the folder is restored so its contents can be removed again.
        chmod(folder.c_str(), 0700);
        EXPECT_EQ(code, 0);
        // In each case the file keeps exactly its stored text.
        EXPECT_EQ(home.ReadRegistry(), c.stored);
    }
}
