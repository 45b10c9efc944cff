/*
 * Runs the built generator program end to end. Each test writes its settings as registry text into
 * a temporary config home and makes pictures in a temporary work folder. It then runs the program
 * without a display, or on a private X server, and checks the exit code, the error text on
 * standard error, the tile written and what stays in the settings file. Failing cases expect exit
 * code 0, the message on standard error and no output file. Other tests cover plug-in libraries
 * run by a separate host process, runs at the same time as a settings writer, kills at any moment,
 * locked or read-only settings files, and pictures that would take much memory.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "FaultyPlugins.h"
#include "IsolatedDesktop.h"
#include "PictureCodecs.h"
#include "PlainUser.h"
#include "PluginScript.h"
#include "RootWindow.h"
#include "TempConfigHome.h"
#include "URegistry.h"
#include "XvfbServer.h"
#include "core/Bitmap.h"
#include "pictures/BmpReader.h"
#include "pictures/BmpWriter.h"
#include "pictures/OpenPicture.h"
#include "pluginhost/PluginSession.h"
#include "registry/RegistryKey.h"

namespace {

using Outcome = ProgramOutcome;
using Clock = std::chrono::steady_clock;
// The key under HKEY_CURRENT_USER whose Settings subkey the Settings helper writes and RegistryKey
// reads.
constexpr char kKey[] = "Software\\Ruv\\Mosaiva";

// By default standard error is read into the outcome's errorText.
Outcome RunGenerator(const std::vector<std::string>& args = {}, ErrorOutput errors = ErrorOutput::Read) {
    return RunWithoutDisplay(MOSV_EXE, args, errors);
}

void WritePicture(const std::string& path, int width, int height) {
    Bitmap picture(width, height);
    // Each byte is x * 7 + y * 13 kept to its low eight bits, so neighbouring bytes and rows
    // differ and a misplaced pixel shows.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) picture.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 13);
    SaveBitmapFile(picture, path);
}

// A registry holding the given settings values, all others missing.
std::string Settings(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n";
    // Names and values go in as given, each inside double quotes, with no escaping.
    for (const auto& [name, value] : values) text += "\"" + name + "\"=\"" + value + "\"\n";
    return text;
}

std::pair<int, int> TileSize(const std::string& path) {
    const auto tile = LoadPicture(path);
    return {tile->Width(), tile->Height()};
}

/// Starts the generator as a user would, without a display, and does not wait for it.
pid_t StartGenerator(const std::string& picture) {
    // The display and desktop variables are cleared before fork, so the child inherits an
    // environment without them.
    ScopedEnvironment noDisplay("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr),
        noDesktop("XDG_CURRENT_DESKTOP", nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Its error boxes are of no interest here.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execl(MOSV_EXE, MOSV_EXE, picture.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit leaves the child without running the test process's
        // exit handlers or flushing its copied stream buffers.
        _exit(127);
    }
    // Negative when fork fails, which the caller checks.
    return pid;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    // Names only, in directory order, without "." and "..".
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

/// A value that every generator run finds to mend, so that each run also writes.
void StoreByHand() { RegistryKey(kKey).WriteString("Settings", "Rotate", "21"); }

std::string RoundPicture(int round) { return "/pictures/round-" + std::to_string(round) + ".jpg"; }
// Sizes cycle through 8 to 64; round 300 gives 8 + 300 % 57 = 23.
std::int32_t RoundSize(int round) { return 8 + round % 57; }

void PutLittle(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
    // Least significant byte first: 0x12345678 with a count of 4 appends 78 56 34 12.
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A run-length coded BMP of width x height pixels: each row one run of 255 grey pixels,
// the rest left black by the end of line; about four bytes a row.
std::vector<std::uint8_t> RunLengthBmp(int width, int height) {
    std::vector<std::uint8_t> data;
    // Each row is a run of 255 pixels of palette index row (taking the row number's low byte),
    // then the end-of-line pair; the final 0, 1 ends the bitmap. For 16384 rows the data is 4 *
    // 16384 + 2 = 65538 bytes.
    for (int row = 0; row < height; ++row) data.insert(data.end(), {255, static_cast<std::uint8_t>(row), 0, 0});
    data.insert(data.end(), {0, 1});
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 256 palette
    // entries of four bytes: 1078.
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> bmp{'B', 'M'};
    PutLittle(bmp, offset + static_cast<std::uint32_t>(data.size()), 4);
    PutLittle(bmp, 0, 4);
    PutLittle(bmp, offset, 4);
    // Info header: its own size, width and height, then one plane, eight bits a pixel, compression
    // 1 (run-length coding of 8-bit pixels), the data size, two resolutions of 0, 256 colours used
    // and 0 important.
    for (std::uint32_t field : {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        PutLittle(bmp, field, 4);
    PutLittle(bmp, 1, 2);
    PutLittle(bmp, 8, 2);
    for (std::uint32_t field : {1u, static_cast<std::uint32_t>(data.size()), 0u, 0u, 256u, 0u}) PutLittle(bmp, field, 4);
    // A grey palette: entry n has n in each of its three colour bytes.
    for (std::uint32_t grey = 0; grey < 256; ++grey) PutLittle(bmp, grey * 0x010101u, 4);
    bmp.insert(bmp.end(), data.begin(), data.end());
    return bmp;
}

// Each test gets its own settings home and work folder, so no stored value or file carries over
// between tests.
class Generator : public ::testing::Test {
protected:
    TempConfigHome config;
    TempFolder work;
};

}  // namespace

TEST_F(Generator, FirstRunWithoutPictureStoresTheDefaultsAndSaysSo) {
    // No settings file and no argument: the run must store each default value and still end with
    // code 0.
    const Outcome outcome = RunGenerator();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_NE(outcome.errorText.find("画像ファイルが指定されていません。"), std::string::npos) << outcome.errorText;
    const std::string registry = config.ReadRegistry();
    for (const char* value : {"\"Size\"=\"8\"", "\"OutBmpFileName\"=\"_mosvn.bmp\"", "\"Rotate\"=\"3\"",
                              "\"TransType\"=\"1\"", "\"ImageSource\"=\"0\""})
        EXPECT_NE(registry.find(value), std::string::npos) << value << "\n" << registry;
}

TEST_F(Generator, APictureOfExactlyTheCutSizeGivesEachKindsTile) {
    struct Case {
        const char* kind;
        const char* code;
        int width, height;
    };
    // The generator's cut side is Size * 4, so the default size 8 cuts 32 x 32, exactly this
    // picture; the kind alone decides the tile's size, and codes 6 and -1 give what codes 0 and 1
    // give.
    const Case cases[] = {
        {"triangle", "0", 96, 54},   {"carpet", "1", 96, 54},     {"table cloth", "2", 62, 62},
        {"tile", "3", 62, 62},       {"rectangle", "4", 62, 62},  {"plain", "5", 32, 32},
        {"reserved", "6", 96, 54},   {"flower", "7", 44, 44},     {"distorted square", "8", 42, 42},
        {"undefined", "-1", 96, 54},
    };
    const std::string picture = work / "cut.bmp";
    WritePicture(picture, 32, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string out = work / (std::string("tile-") + c.code + ".bmp");
        config.WriteRegistry(Settings({{"UnitType", c.code}, {"OutBmpFileName", out}, {"Shuffle", "1"}}));
        const Outcome outcome = RunGenerator({picture});
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.errorText, "");
        EXPECT_EQ(TileSize(out), std::make_pair(c.width, c.height));
    }
}

TEST_F(Generator, EveryOptionOnStillGivesATile) {
    const std::string picture = work / "big.bmp";
    WritePicture(picture, 300, 200);
    const std::string out = work / "tile.bmp";
    // Size 16 cuts a 64-pixel side and XY = -2 shrinks the height to 41; mirrored both ways the
    // tile is 2 * 64 - 2 = 126 by 2 * 41 - 2 = 80, the edge row and column not repeated.
    config.WriteRegistry(Settings({{"Size", "16"}, {"UnitType", "4"}, {"XY", "-2"}, {"ShadeOff", "1"},
                                   {"Brightness", "1"}, {"Shuffle", "1"}, {"OutBmpFileName", out}}));
    const Outcome outcome = RunGenerator({picture});
    EXPECT_EQ(outcome.errorText, "");
    // A 64 x 41 cut mirrored both ways.
    EXPECT_EQ(TileSize(out), std::make_pair(126, 80));
}

TEST_F(Generator, FailuresShowOneBoxWriteNothingAndEndNormally) {
    const std::string small = work / "small.bmp";
    WritePicture(small, 40, 30);
    const std::string fine = work / "fine.bmp";
    WritePicture(fine, 64, 64);
    const std::string damaged = work / "damaged.bmp";
    std::filesystem::copy_file(fine, damaged);
    // Only the first 100 bytes remain, so the BMP's header is there but its data is not.
    std::filesystem::resize_file(damaged, 100);
    // Its rows are decoded only during the run, after the cut's size is known.
    const std::string damagedPng = work / "damaged.png";
    {
        const std::vector<std::uint8_t> rows(300 * 200 * 3, 0x37);
        // Stored without compression, so cutting 5000 bytes leaves the header and the first rows
        // readable and damages only rows near the end.
        WritePng(damagedPng, {.width = 300, .height = 200, .rows = rows.data(), .compression = 0});
        std::filesystem::resize_file(damagedPng, std::filesystem::file_size(damagedPng) - 5000);
    }
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        std::string picture;
        std::vector<std::string> expected;
        std::vector<std::string> absent = {};
    };
    // Size 9 cuts 36 x 36, bigger than the 40 x 30 picture's height; XY = 6 gives the -3 x 32 cut
    // that CutSize returns; 536870912 * 4 = 2^31 wraps, while 536870911 * 4 = 2147483644 still
    // fits an int.
    const Case cases[] = {
        {"size 65 is too large", {{"Size", "65"}}, fine, {"切り出した画像が大きすぎます。", ":1"}},
        {"picture smaller than the cut", {{"Size", "9"}}, small, {"元の画像が小さすぎます。", "40 × 30", "36 × 36"}},
        {"aspect beyond the window's range", {{"UnitType", "4"}, {"XY", "6"}}, fine, {"XY = 6", "-3 × 32"}},
        // The picture's own errors come first, as for every other size error.
        {"aspect beyond the range, missing picture", {{"UnitType", "5"}, {"XY", "-7"}}, work / "none.jpg",
         {"none.jpg"}, {"XY =", ":2"}},
        {"aspect beyond the range, damaged picture", {{"UnitType", "4"}, {"XY", "6"}}, damaged, {"damaged.bmp"},
         {"XY =", ":2"}},
        {"damaged PNG data and a size too large", {{"Size", "65"}}, damagedPng, {"damaged.png", "PNG画像"}, {":1"}},
        {"aspect beyond the range, picture too small", {{"UnitType", "4"}, {"XY", "6"}}, small, {"XY = 6", ":2"},
         {":5"}},
        // Size × 4 wraps to the lowest 32-bit value: the cut's ranges must not overflow.
        {"size 536870912", {{"Size", "536870912"}}, fine, {"切り出した画像が小さすぎます。", ":2"}},
        {"size 536870912, rectangle kind", {{"Size", "536870912"}, {"UnitType", "4"}, {"XY", "5"}}, fine, {":2"}},
        {"size 536870911 is too large", {{"Size", "536870911"}}, small, {"切り出した画像が大きすぎます。", ":1"}},
        {"missing picture", {}, work / "none.jpg", {"none.jpg"}},
        {"damaged picture", {}, damaged, {"damaged.bmp"}},
        {"unknown extension", {}, work / "notes.txt", {".txt"}},
        {"output folder missing", {{"OutBmpFileName", work / "no/such/folder/t.bmp"}}, fine, {"t.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = c.settings;
        // A default output name is added unless the case's last setting is one, so the
        // missing-folder case keeps its own path.
        if (settings.empty() || settings.back().first != "OutBmpFileName")
            settings.push_back({"OutBmpFileName", work / "out.bmp"});
        config.WriteRegistry(Settings(settings));
        const Outcome outcome = RunGenerator({c.picture});
        EXPECT_EQ(outcome.exitCode, 0);
        for (const std::string& text : c.expected)
            EXPECT_NE(outcome.errorText.find(text), std::string::npos) << outcome.errorText;
        for (const std::string& text : c.absent)
            EXPECT_EQ(outcome.errorText.find(text), std::string::npos) << outcome.errorText;
        // Whatever failed, the default output file must not exist.
        EXPECT_FALSE(std::filesystem::exists(work / "out.bmp"));
    }
}

// The box shows the platform's own texts in Japanese; the file name and a library's own
// detail stay as they are, so the user still learns which file and what the library saw.
TEST_F(Generator, EveryBoxTextIsJapaneseAndNamesItsFile) {
    const std::string jpeg = work / "notpic.jpg", png = work / "notpic.png", bmp = work / "notpic.bmp";
    for (const std::string& path : {jpeg, png, bmp}) std::ofstream(path) << "not a picture";
    const std::string out = work / "out.bmp", noFolder = work / "no/such/folder/t.bmp";
    const std::string registry = config.RegistryPath();
    const std::string picture = work / "fine.bmp";
    WritePicture(picture, 64, 64);
    struct Case {
        const char* name;
        std::string registryText;  // empty: settings that write to `out`; "/": the file is a folder
        std::string argument;
        std::string file;  // the file the text names; empty when there is none
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"no picture", "", "", "", {"画像ファイルが指定されていません。"}},
        {"a damaged JPEG", "", jpeg, jpeg, {"JPEG画像を読み込めません", "Not a JPEG file"}},
        {"a damaged PNG", "", png, png, {"PNG画像を読み込めません", "Not a PNG file"}},
        {"a damaged BMP", "", bmp, bmp, {"BMPファイルではありません"}},
        {"a registry value of the wrong type", Settings({}) + "\"Size\"=dword:00000008\n", picture, registry,
         {"レジストリ値 \"Size\"", "テキストではありません"}},
        {"a registry file that is a folder", "/", picture, registry, {"通常のファイルではありません"}},
        {"an output folder that does not exist", Settings({{"OutBmpFileName", noFolder}}), picture, noFolder,
         {"ファイルを書き込めません", std::strerror(ENOENT)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The registry is removed before each case because one case turns it into a folder.
        std::filesystem::remove_all(registry);
        if (c.registryText == "/")
            std::filesystem::create_directories(registry);
        else
            config.WriteRegistry(c.registryText.empty() ? Settings({{"OutBmpFileName", out}}) : c.registryText);
        const Outcome outcome = RunGenerator(c.argument.empty() ? std::vector<std::string>{} : std::vector{c.argument});
        EXPECT_EQ(outcome.exitCode, 0);
        if (!c.file.empty()) {
            // The message must begin with the named file's path and ": ".
            EXPECT_EQ(outcome.errorText.rfind(c.file + ": ", 0), 0u) << outcome.errorText;
        }
        for (const std::string& text : c.says)
            EXPECT_NE(outcome.errorText.find(text), std::string::npos) << outcome.errorText;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(Generator, ABoxThatNobodyReadsStillEndsNormally) {
    // With standard error closed, showing the message must still let the run end with code 0.
    EXPECT_EQ(RunGenerator({work / "none.jpg"}, ErrorOutput::Closed).exitCode, 0);
}

TEST_F(Generator, FolderModeWithAndWithoutAnArgument) {
    TempFolder pictures;
    WritePicture(pictures / "only.bmp", 50, 50);
    std::filesystem::create_directory(pictures / "sub.png");
    {
        std::ofstream(pictures / "notes.txt") << "not a picture";
    }
    const std::string out = work / "tile.bmp";
    // ImageSource 1 picks from ImageFolderName; only.bmp is the sole picture there, and the plain
    // kind gives its 32 x 32 cut as the tile.
    config.WriteRegistry(Settings(
        {{"ImageSource", "1"}, {"ImageFolderName", pictures.Path()}, {"UnitType", "5"}, {"OutBmpFileName", out}}));
    EXPECT_EQ(RunGenerator().errorText, "");
    EXPECT_EQ(TileSize(out), std::make_pair(32, 32));

    // The argument replaces the pick, even when the folder holds no picture.
    TempFolder empty;
    const std::string argument = work / "arg.bmp";
    WritePicture(argument, 32, 32);
    config.WriteRegistry(Settings({{"ImageSource", "1"}, {"ImageFolderName", empty.Path()}, {"OutBmpFileName", out}}));
    EXPECT_EQ(RunGenerator({argument}).errorText, "");
    EXPECT_EQ(TileSize(out), std::make_pair(96, 54));

    config.WriteRegistry(Settings({{"ImageSource", "1"}, {"ImageFolderName", empty.Path()}, {"OutBmpFileName", out}}));
    // An empty folder and no argument give the same message as running without a picture.
    EXPECT_NE(RunGenerator().errorText.find("画像ファイルが指定されていません。"), std::string::npos);
}

TEST_F(Generator, AnOutputNameWithoutAFolderLandsBesideTheProgram) {
    const std::string picture = work / "cut.bmp";
    WritePicture(picture, 32, 32);
    // The process id keeps the name apart from other test runs; the file is removed afterwards, as
    // it lands outside the work folder.
    const std::string name = "_mosvn-test-" + std::to_string(getpid()) + ".bmp";
    const std::string beside = std::filesystem::path(MOSV_EXE).parent_path() / name;
    config.WriteRegistry(Settings({{"OutBmpFileName", name}}));
    EXPECT_EQ(RunGenerator({picture}).errorText, "");
    EXPECT_TRUE(std::filesystem::exists(beside));
    std::filesystem::remove(beside);
}

TEST_F(Generator, APlugInLibraryMakesTheTile) {
    const std::string picture = work / "cut.bmp";
    WritePicture(picture, 32, 32);
    auto tileFrom = [&](const std::vector<std::pair<std::string, std::string>>& settings) {
        const std::string out = work / "tile.bmp";
        // The old tile is removed first, so a run that writes nothing cannot pass with an earlier
        // tile.
        std::filesystem::remove(out);
        auto values = settings;
        values.push_back({"OutBmpFileName", out});
        config.WriteRegistry(Settings(values));
        EXPECT_EQ(RunGenerator({picture}).errorText, "");
        return LoadPicture(out)->ToBitmap();
    };
    // The mirror sample does what the built-in rectangle kind does; the stored kind and
    // its aspect play no part.
    const Bitmap mirrored =
        tileFrom({{"TransType", "2"}, {"DllFileName", MOSV_MIRROR_PLUGIN}, {"UnitType", "4"}, {"XY", "5"}});
    const Bitmap rectangle = tileFrom({{"UnitType", "4"}});
    // 62 = 2 * 32 - 2: the 32 x 32 cut mirrored both ways.
    ASSERT_EQ(mirrored.Width(), 62);
    ASSERT_EQ(mirrored.Height(), 62);
    ASSERT_EQ(rectangle.Width(), 62);
    for (int row = 0; row < 62; ++row)
        ASSERT_EQ(std::memcmp(mirrored.ScanLine(row), rectangle.ScanLine(row), mirrored.RowBytes()), 0) << row;

    // The fold sample's table is symmetric about its rising diagonal.
    const Bitmap folded = tileFrom({{"TransType", "2"}, {"DllFileName", MOSV_FOLD_PLUGIN}});
    ASSERT_EQ(folded.Width(), 62);
    // Pixel (x, 31 - y) must equal pixel (y, 31 - x) in the top-left 32 x 32 quarter, which
    // reflects across the line where column plus row is 31.
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            ASSERT_EQ(std::memcmp(folded.ScanLine(31 - y) + 3 * x, folded.ScanLine(31 - x) + 3 * y, 3), 0)
                << x << "," << y;

    const std::string missing = work / "missing.so";
    config.WriteRegistry(
        Settings({{"TransType", "2"}, {"DllFileName", missing}, {"OutBmpFileName", work / "none.bmp"}}));
    const Outcome outcome = RunGenerator({picture});
    EXPECT_EQ(outcome.exitCode, 0);
    // The whole text is fixed: the failure code on its own line, then a line naming the missing
    // library.
    EXPECT_EQ(outcome.errorText, "DLLの呼び出しに失敗しました。:7\nファイル[" + missing + "]\n");
    EXPECT_FALSE(std::filesystem::exists(work / "none.bmp"));
}

TEST_F(Generator, APlugInThatFaultsEndsWithTheBoxAndLeavesNothingBehind) {
    const std::string picture = work / "cut.bmp";
    WritePicture(picture, 32, 32);
    LeftoverProcesses leftovers;
    for (const FaultyLibrary& library : FaultyLibraries(work / "pipe.so")) {
        SCOPED_TRACE(library.name);
        const FaultyPlugin* plugin = library.plugin;
        // A library that cannot be loaded expects code 7, one whose marker answers zero code 13,
        // and any other fault code 0.
        const std::string firstLine = !plugin                    ? "DLLの呼び出しに失敗しました。:7"
                                      : plugin->markerAnswersZero ? "このDLLは使えません。:13"
                                                                  : ":0";
        const std::string out = work / (library.name + ".bmp");
        config.WriteRegistry(Settings({{"TransType", "2"}, {"DllFileName", library.path}, {"OutBmpFileName", out}}));
        // Only endless plug-ins get the short limit, so the run's time can be checked against half
        // of kPluginTimeLimit.
        ScopedEnvironment limit(kPluginTimeLimitVariable, plugin && plugin->endless ? kShortTimeLimit : nullptr);
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = RunGenerator({picture});
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(outcome.exitCode, 0);
        // The box comes last, its code's line, then the detail line; the plug-in host may
        // have said why it ended before it.
        const std::string& text = outcome.errorText;
        // The text ends with a newline at size - 1, so searching from size - 2 finds the newline
        // before the last line: for "A\nB\n", detailAt is 2 and firstAt is rfind('\n', 0) + 1,
        // which wraps from npos to 0.
        const std::size_t detailAt = text.rfind('\n', text.size() - 2) + 1;
        const std::size_t firstAt = text.rfind('\n', detailAt - 2) + 1;
        // detailAt is 0 only when no newline came before the last line, that is when the text has
        // a single line.
        ASSERT_TRUE(text.ends_with('\n') && detailAt > 0) << text;
        EXPECT_EQ(text.substr(firstAt, detailAt - 1 - firstAt), firstLine) << text;
        const std::string detail = text.substr(detailAt, text.size() - 1 - detailAt);
        if (plugin)
            EXPECT_TRUE(TellsFailure(detail, *plugin, library.path)) << text;
        else
            EXPECT_EQ(detail, "ファイル[" + library.path + "]");
        EXPECT_FALSE(std::filesystem::exists(out));
        // No process started for the plug-in may be left running after the run.
        EXPECT_EQ(leftovers.Take(), std::vector<std::string>{});
        EXPECT_LT(took, kPluginTimeLimit / 2);
    }
}

TEST_F(Generator, AGeneratorWithoutItsPlugInHostSaysSoNamingThePlugIn) {
    const std::string picture = work / "cut.bmp";
    WritePicture(picture, 32, 32);
    TempFolder alone;
    const std::string generator = alone / "MosvExe";
    // The copied program has no mosv_pluginhost beside it, so starting the host must fail with
    // ENOENT.
    std::filesystem::copy_file(MOSV_EXE, generator);
    config.WriteRegistry(Settings({{"TransType", "2"}, {"DllFileName", MOSV_MIRROR_PLUGIN}, {"OutBmpFileName", work / "tile.bmp"}}));
    const Outcome outcome = RunWithoutDisplay(generator, {picture});
    EXPECT_EQ(outcome.exitCode, 0);
    // MOSV_MIRROR_PLUGIN is a string literal joined at compile time with the literals beside it.
    EXPECT_EQ(outcome.errorText, ":0\nDLL[" MOSV_MIRROR_PLUGIN "]を実行するプロセスを起動できませんでした(" + alone / "mosv_pluginhost" +
                                     " を起動できません: " + std::strerror(ENOENT) + ")。\n");
    EXPECT_FALSE(std::filesystem::exists(work / "tile.bmp"));
}

namespace {

/// Generator runs on a private X server: with no desktop named, the tile goes to its root.
class GeneratorOnDisplay : public Generator {
protected:
    // A small screen keeps the pixel-by-pixel check of the root window short.
    static constexpr int kScreenWidth = 64, kScreenHeight = 48;

    // Members are built in declaration order, so the server exists before XOpenDisplay connects to
    // it and picture is set before the constructor's body writes it.
    GeneratorOnDisplay() : connection(XOpenDisplay(server.Name().c_str())) {
        WritePicture(picture, 32, 32);
    }
    ~GeneratorOnDisplay() override {
        // The connection is closed in the body, before the server member is destroyed.
        if (connection) XCloseDisplay(connection);
    }

    XvfbServer server{kScreenWidth, kScreenHeight};
    Display* connection;
    const std::string picture = work / "cut.bmp";
};

TEST_F(GeneratorOnDisplay, AnOutputNameOfAnyKindBecomesTheWallpaper) {
    ASSERT_NE(connection, nullptr);
    // Names without an extension or with another picture's extension must still give a BMP tile
    // that becomes the wallpaper.
    for (const char* name : {"wall", "tile.dat", "x.jpg", "tile.bmp"}) {
        SCOPED_TRACE(name);
        const std::string out = work / name;
        // The plain kind: the tile is the 32 x 32 cut itself.
        config.WriteRegistry(Settings({{"UnitType", "5"}, {"OutBmpFileName", out}}));
        EXPECT_EQ(RunOnDisplay(server.Name(), MOSV_EXE, {picture}).errorText, "");
        EXPECT_EQ(IsolatedDesktop::DesktopValue("Wallpaper"), out);

        const Bitmap tile = LoadBmpPicture(out)->ToBitmap();
        ASSERT_EQ(tile.Width(), 32);
        const std::vector<Colour> root = ReadRoot(connection, kScreenWidth, kScreenHeight);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                // The root window repeats the tile: screen pixel (40, 33) must equal tile pixel
                // (8, 1), with the tile's three bytes in the order they are stored.
                const std::uint8_t* p = tile.ScanLine(y % 32) + 3 * (x % 32);
                ASSERT_EQ(root[y * kScreenWidth + x], (Colour{p[0], p[1], p[2]})) << x << ", " << y;
            }
    }
}

TEST_F(GeneratorOnDisplay, RunsAtTheSameTimeLeaveExactlyOneRetainedPixmap) {
    ASSERT_NE(connection, nullptr);
    config.WriteRegistry(Settings({{"UnitType", "5"}, {"OutBmpFileName", work / "tile.bmp"}}));
    // A negative count would mean the server's pixmaps could not be counted.
    const int before = ServerPixmapCount(connection);
    ASSERT_GE(before, 0);
    // Set in this process so that the forked runs inherit the private display and no desktop name.
    ScopedEnvironment display("DISPLAY", server.Name().c_str()), noDesktop("XDG_CURRENT_DESKTOP", nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<pid_t> runs;
        for (int i = 0; i < 20; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                execl(MOSV_EXE, MOSV_EXE, picture.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            runs.push_back(pid);
        }
        for (const pid_t pid : runs) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // After both rounds the count is one above the start, so a later round replaces the
        // retained pixmap instead of adding one.
        EXPECT_EQ(ServerPixmapCount(connection), before + 1);
        EXPECT_TRUE(PixmapExists(connection, RootPixmapProperty(connection, "_XROOTPMAP_ID")));
    }
}

}  // namespace

TEST_F(Generator, ASettingsFileTheUserMayNotWriteStillGivesATileAndStaysAsItIs) {
    // The test needs to run the program as a user without root's rights.
    if (!CanDropRootRights()) GTEST_SKIP() << "cannot run without root's rights here";
    const std::string picture = work / "cut.bmp";
    WritePicture(picture, 32, 32);
    const std::string out = work / "tile.bmp";
    const std::string folder = config.Path() + "/mosaiva";
    config.WriteRegistry(Settings({{"OutBmpFileName", out}}));
    // After this first run, complete is the settings text with every value already in the form the
    // program stores.
    ASSERT_EQ(RunGenerator({picture}).errorText, "") << "a first run stores every value in its normalised form";
    const std::string complete = config.ReadRegistry();
    const struct {
        const char* what;
        std::string stored;
        mode_t fileMode, folderMode;
    } cases[] = {
        {"nothing to store, file and folder read-only", complete, 0400, 0500},
        {"values missing, file read-only", Settings({{"OutBmpFileName", out}}), 0400, 0700},
        {"values missing, folder read-only", Settings({{"OutBmpFileName", out}}), 0600, 0500},
    };
    // The work folder is given to the plain user so its runs can read the picture and write the
    // tile.
    GiveToPlainUser(work.Path());
    const PlainUserProgram generator(MOSV_EXE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(out);
        config.WriteRegistry(c.stored);
        GiveToPlainUser(config.Path());
        chmod(config.RegistryPath().c_str(), c.fileMode);
        chmod(folder.c_str(), c.folderMode);
        const int code = RunInChild([&] {
            // The child's code: 3 when the rights cannot be dropped, 1 for any error text or other
            // exit code; the text is passed on to standard error so a failure shows it.
            if (!DropRootRights()) return 3;
            const Outcome outcome = RunWithoutDisplay(generator.Path(), {picture});
            std::cerr << outcome.errorText;
            return outcome.exitCode == 0 && outcome.errorText.empty() ? 0 : 1;
        });
        // The folder's mode is restored so the next case and the cleanup can write there.
        chmod(folder.c_str(), 0700);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(TileSize(out), std::make_pair(96, 54));
        // The settings file must be byte for byte what this case stored.
        EXPECT_EQ(config.ReadRegistry(), c.stored);
    }
}

TEST_F(Generator, ASettingsFileLockedElsewhereHoldsTheRunNoLongerThanTheLimit) {
    const std::string picture = work / "cut.bmp";
    WritePicture(picture, 32, 32);
    const std::string out = work / "tile.bmp";
    const std::string stored = Settings({{"OutBmpFileName", out}});
    constexpr auto kLimit = std::chrono::milliseconds(1500);
    // The lock limit is passed in milliseconds; the run must wait at least that long and end
    // within three seconds more.
    const ScopedEnvironment limit(kSettingsLockLimitVariable, std::to_string(kLimit.count()).c_str());
    // Another program that reads the file keeps it from being written; one that writes it,
    // from being read as well.
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "held for writing" : "held for reading");
        std::filesystem::remove(out);
        config.WriteRegistry(stored);
        // flock works on a descriptor opened read-only, so one descriptor serves both lock kinds.
        const int holder = open(config.RegistryPath().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(holder, writing ? LOCK_EX : LOCK_SH), 0);
        const auto start = Clock::now();
        const Outcome outcome = RunGenerator({picture});
        const auto took = Clock::now() - start;
        close(holder);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_GE(took, kLimit);
        EXPECT_LT(took, kLimit + std::chrono::seconds(3));
        EXPECT_EQ(config.ReadRegistry(), stored);
        if (writing) {
            EXPECT_NE(outcome.errorText.find("他のプログラムが使用中です"), std::string::npos) << outcome.errorText;
            EXPECT_FALSE(std::filesystem::exists(out));
        } else {
            EXPECT_EQ(outcome.errorText, "") << "only values that reading filled in were left to store";
            EXPECT_EQ(TileSize(out), std::make_pair(96, 54));
        }
    }
}

TEST_F(Generator, RunsWhileTheWindowStoresPutNoStoredValueBack) {
    const std::string picture = work / "picture.bmp";
    WritePicture(picture, 64, 64);
    RegistryKey(kKey).WriteString("Settings", "OutBmpFileName", work / "tile.bmp");
    const std::string stop = work / "stop";

    // One process keeps three generators running until the writer is done.
    const pid_t generators = fork();
    ASSERT_GE(generators, 0);
    if (generators == 0) {
        constexpr int kAtOnce = 3;
        int running = 0;
        // Keeps up to three generators running until the stop file appears, then waits for the
        // rest; any generator that fails ends this child with 255.
        while (running > 0 || access(stop.c_str(), F_OK) != 0) {
            if (running < kAtOnce && access(stop.c_str(), F_OK) != 0) {
                if (StartGenerator(picture) < 0) _exit(255);
                ++running;
                continue;
            }
            int status = 0;
            if (wait(&status) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(255);
            --running;
        }
        _exit(0);
    }

    // The other stores new values the way the settings window does: open the record,
    // check that what it stored last is still there, store, close.
    constexpr int kRounds = 300;
    const int writer = RunInChild([&] {
        for (int round = 1; round <= kRounds; ++round) {
            auto reg = std::make_unique<TMosvReg>();
            // From the second round on, the values stored by the previous round must still be
            // there, so no generator wrote an older value back in between.
            if (round > 1 && (reg->BmpFileName != RoundPicture(round - 1) || reg->Size != RoundSize(round - 1)))
                return 1;
            reg->BmpFileName = RoundPicture(round);
            reg->SetSize(RoundSize(round));
            reg->Save();
            TMosvReg::Free(reg);
            // Every fourth round gives the running generators a value to rewrite, so they write
            // the file while this writer does too.
            if (round % 4 == 0) StoreByHand();
        }
        return 0;
    });
    { std::ofstream(stop) << "done"; }
    int status = 0;
    ASSERT_EQ(waitpid(generators, &status, 0), generators);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(writer, 0) << "a stored value was put back";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a generator failed";
    const TMosvReg reg;
    EXPECT_EQ(reg.BmpFileName, RoundPicture(kRounds));
    // Only the settings file may be left in the settings folder: no temporary or lock file.
    EXPECT_EQ(Entries(config.Path() + "/mosaiva"), std::vector<std::string>{"HKEY_CURRENT_USER.reg"});
    // No temporary file beginning with ".mosv-" may stay in the work folder.
    for (const std::string& name : Entries(work.Path())) EXPECT_NE(name.rfind(".mosv-", 0), 0u) << name;
}

TEST_F(Generator, KilledAtAnyMomentItLeavesNoTemporaryFileAndNoHalfTile) {
    const std::string picture = work / "picture.bmp";
    WritePicture(picture, 400, 400);
    const std::string tile = work / "tile.bmp";
    {
        RegistryKey key(kKey);
        key.WriteString("Settings", "OutBmpFileName", tile);
        key.WriteString("Settings", "Size", "64");
        key.WriteString("Settings", "ShadeOff", "1");
    }

    // How long one whole run takes here: the quicker of two, as the first may start cold.
    Clock::duration runTime = Clock::duration::max();
    int status = 0;
    for (int run = 0; run < 2; ++run) {
        // Each run gets a value to rewrite, so it writes settings as the killed runs below do.
        StoreByHand();
        const auto started = Clock::now();
        const pid_t whole = StartGenerator(picture);
        ASSERT_EQ(waitpid(whole, &status, 0), whole);
        runTime = std::min(runTime, Clock::now() - started);
    }
    // A whole run must have written a loadable tile; its size is the one any tile found after a
    // kill must have.
    ASSERT_TRUE(LoadPicture(tile)->Width() > 0);
    const auto tileBytes = std::filesystem::file_size(tile);

    // Kills fall at steps through the run until three have come after the tile's
    // replacement, whatever the machine's load does to the run's length.
    int moments = 0, withTile = 0;
    // Delays grow by a fifteenth of a run, such as 10, 20, 30 ms for a run of 150 ms, until three
    // kills have left a tile or 45 moments are tried.
    for (auto delay = runTime / 15; withTile < 3 && moments < 45; delay += runTime / 15, ++moments) {
        SCOPED_TRACE(moments);
        std::filesystem::remove(tile);
        StoreByHand();
        const pid_t generator = StartGenerator(picture);
        std::this_thread::sleep_for(delay);
        kill(generator, SIGKILL);
        ASSERT_EQ(waitpid(generator, &status, 0), generator);

        std::vector<std::string> left = Entries(work.Path());
        std::erase(left, "picture.bmp");
        // Anything besides the picture must be the tile alone, as large as a whole run's and
        // loadable, so it is only ever replaced whole.
        if (!left.empty()) {
            EXPECT_EQ(left, std::vector<std::string>{"tile.bmp"});
            EXPECT_EQ(std::filesystem::file_size(tile), tileBytes);
            EXPECT_NO_THROW(LoadPicture(tile)->ToBitmap());
            ++withTile;
        }
        EXPECT_EQ(Entries(config.Path() + "/mosaiva"), std::vector<std::string>{"HKEY_CURRENT_USER.reg"});
        // The settings must still open after the kill.
        EXPECT_NO_THROW(RegistryKey key(kKey));
    }
    EXPECT_EQ(withTile, 3);
    // At least three kills came before the tile was replaced.
    EXPECT_GE(moments - withTile, 3) << "kills before the tile's replacement";
}

// Pictures that cost far more than their files: each gives a tile or a clear error, and
// the run holds far less than the whole picture would take (about 790 MB for the
// first four, 1.5 GB of coefficients for the last).
TEST_F(Generator, CostlyPicturesGiveATileOrAClearErrorInBoundedMemory) {
    const std::string bits = work / "bits.png";
    {
        // One bit a pixel: a row of 20000 pixels takes 2500 bytes.
        const std::vector<std::uint8_t> rows(std::size_t{2500} * 13421, 0x5A);
        WritePng(bits, {.width = 20000, .height = 13421, .colorType = 0, .bitDepth = 1, .rows = rows.data()});
    }
    const std::string coded = work / "coded.bmp";
    WriteBytes(coded, RunLengthBmp(16384, 16384));
    // As many pixels in few rows: rows that a picture holds until it ends cost their width.
    const std::string wideCoded = work / "wide.bmp";
    // 894784 x 300 = 268435200 pixels, about the 268435456 of 16384 x 16384.
    WriteBytes(wideCoded, RunLengthBmp(894784, 300));
    const std::string wideBits = work / "wide.png";
    {
        // A row of 1000000 one-bit pixels takes 125000 bytes; 268 rows give 268 million pixels.
        const std::vector<std::uint8_t> rows(std::size_t{125000} * 268, 0xA5);
        WritePng(wideBits, {.width = 1000000, .height = 268, .colorType = 0, .bitDepth = 1, .interlaced = true,
                            .rows = rows.data()});
    }
    const std::string small = work / "small.jpg";
    const std::vector<std::uint8_t> samples(64 * 48 * 3, 120);
    WriteJpeg(small, {.width = 64, .height = 48, .progressive = true}, samples.data());
    const std::string scans = work / "scans.jpg";
    WriteBytes(scans, WithRepeatedScans(ReadBytes(small), 3000));
    const std::string huge = work / "huge.jpg";
    WriteBytes(huge, WithFullColourSize(ReadBytes(small), 16384));
    // A few kilobytes whose scans would each pass over a picture at the size limit.
    const std::string manyScans = work / "many-scans.jpg";
    {
        const std::vector<std::uint8_t> row(std::size_t{65500} * 3, 90);
        WriteJpeg(manyScans, {.width = 65500, .height = 4096, .progressive = true, .arithmetic = true, .dcScanOnly = true},
                  [&](int) { return row.data(); });
        WriteBytes(manyScans, WithRepeatedScans(ReadBytes(manyScans), 500));
    }

    struct Case {
        const char* name;
        std::string picture;
        const char* says;  // null: a tile
    };
    const Case cases[] = {
        {"one-bit PNG of 20000 x 13421", bits, nullptr},
        {"run-length coded BMP of 16384 x 16384", coded, nullptr},
        {"run-length coded BMP of 894784 x 300", wideCoded, nullptr},
        {"interlaced one-bit PNG of 1000000 x 268", wideBits, nullptr},
        {"JPEG of 3000 scans", scans, "スキャンが 500 を超えて"},
        {"progressive JPEG of 16384 x 16384 in full colour", huge, "ファイルの大きさに比べて多すぎます"},
        {"progressive JPEG of 65500 x 4096 in 500 scans", manyScans, "ファイルの大きさに比べて多すぎます"},
    };
    const std::string out = work / "tile.bmp";
    config.WriteRegistry(Settings({{"ShadeOff", "1"}, {"Size", "64"}, {"OutBmpFileName", out}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(out);
        // Measures the run's peak memory as well as its outcome.
        const MeasuredOutcome run = RunMeasured(MOSV_EXE, {c.picture});
        EXPECT_EQ(run.program.exitCode, 0);
        if (c.says) {
            // An error must name the picture's path followed by ": ".
            EXPECT_NE(run.program.errorText.find(c.picture + ": "), std::string::npos) << run.program.errorText;
            EXPECT_NE(run.program.errorText.find(c.says), std::string::npos) << run.program.errorText;
            EXPECT_FALSE(std::filesystem::exists(out));
        } else {
            EXPECT_EQ(run.program.errorText, "");
            // Size 64 cuts 256 pixels, and every costly picture that loads gives a tile of this
            // size.
            EXPECT_EQ(TileSize(out), std::make_pair(768, 442));
        }
        // Far below the picture, with room for the sanitizers' own memory.
        EXPECT_GT(run.peakKiB, 0);
        // The peak must stay under 200 MiB.
        EXPECT_LT(run.peakKiB, 200 * 1024);
    }
}
