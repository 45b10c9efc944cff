/*
 * Tests for opening pictures through LoadPicture and OpenPicture. The tests pick a reader by
 * extension, read windows of rows, get size-only pictures from icons and metafiles, keep memory
 * small when refusing a huge metafile, report each unreadable file with its path and error kind,
 * and refuse a named pipe without blocking. Test files are built byte by byte with small helpers,
 * or by the PNG and JPEG writers, and placed in a TempFolder. A sanitizer allocation hook records
 * the largest single allocation into largestAllocation, and the memory test reads it.
 */
#include "pictures/OpenPicture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>

#include "ChildProcess.h"
#include "PictureCodecs.h"
#include "PictureFixtures.h"
#include "TempFolder.h"
#include "core/Exceptions.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes GoodBmp() {
    // The stored value x * 40 + y goes into the blue byte, and green and red are zero. The width
    // of 5 tells this reader apart from the 8-pixel PNG and the 16-pixel JPEG.
    return MakeBmp({.width = 5, .height = 3, .bitCount = 24,
                    .data = PackRows(5, 3, 24, false, [](int x, int y) { return std::uint32_t(x * 40 + y); })});
}

Bytes GoodPng(const TempFolder& folder) {
    // The file is written with WritePng and then read back as bytes, so tests can damage or rename
    // a valid PNG.
    const Bytes rows(8 * 8 * 3, 77);
    WritePng(folder / "good.png", {.width = 8, .height = 8, .rows = rows.data()});
    return ReadBytes(folder / "good.png");
}

Bytes GoodJpeg(const TempFolder& folder) {
    const Bytes samples(16 * 16 * 3, 99);
    WriteJpeg(folder / "good.jpg", {.width = 16, .height = 16}, samples.data());
    return ReadBytes(folder / "good.jpg");
}

void PutBig(Bytes& bytes, std::uint32_t value) {
    // PNG stores its integers big-endian, unlike the little-endian BMP, icon and metafile fields.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PNG file whose header claims the size given, with an empty image data chunk.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Each chunk is its length, then its type and data, then a CRC-32 taken over the type and data
    // only.
    auto chunk = [&](const char* type, const Bytes& data) {
        PutBig(file, static_cast<std::uint32_t>(data.size()));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        file.insert(file.end(), body.begin(), body.end());
        PutBig(file, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    Bytes header;
    PutBig(header, width);
    PutBig(header, height);
    // These are bit depth 8, colour type 2, then compression, filter and interlace all 0. The
    // header alone claims the size, and the empty IDAT holds no rows to back it up.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", {});
    return file;
}

// The file is an icon directory with reserved 0, type and count 1, followed by one 16-byte entry:
// width, height, two zero bytes, one plane, 32 bits, 40 image bytes and the image offset. A width
// or height of 0 reads as 256.
Bytes Icon(std::uint8_t width, std::uint8_t height, std::uint16_t type = 1, std::uint32_t imageOffset = 22) {
    Bytes file;
    PutLittle(file, 0, 2);
    PutLittle(file, type, 2);
    PutLittle(file, 1, 2);
    file.insert(file.end(), {width, height, 0, 0});
    PutLittle(file, 1, 2);
    PutLittle(file, 32, 2);
    PutLittle(file, 40, 4);
    PutLittle(file, imageOffset, 4);
    // The 22 header bytes are followed by 40 zero bytes, so the default offset of 22 points inside
    // the file and an offset of 1000 points outside it.
    file.resize(22 + 40, 0);
    return file;
}

// A metafile with the placeable header: its box in units of which `perInch` make an inch.
Bytes PlaceableWmf(std::int16_t right, std::int16_t bottom, std::uint16_t perInch, std::uint16_t checksumFlip = 0) {
    Bytes file;
    PutLittle(file, 0x9AC6CDD7, 4);
    PutLittle(file, 0, 2);
    PutLittle(file, 0, 2);
    PutLittle(file, 0, 2);
    PutLittle(file, static_cast<std::uint16_t>(right), 2);
    PutLittle(file, static_cast<std::uint16_t>(bottom), 2);
    PutLittle(file, perInch, 2);
    PutLittle(file, 0, 4);
    std::uint16_t checksum = 0;
    // The checksum is the XOR of the first ten little-endian words, and a nonzero checksumFlip
    // makes it wrong on purpose.
    for (std::size_t i = 0; i < 20; i += 2) checksum ^= static_cast<std::uint16_t>(file[i] | file[i + 1] << 8);
    PutLittle(file, checksum ^ checksumFlip, 2);
    // These words form the ordinary metafile header. The total size of 12 words and the largest
    // record of 3 words take four bytes, chosen by value, which works because no other word here
    // equals 12 or 3.
    for (std::uint64_t word : {1, 9, 0x300, 12, 0, 3, 0}) PutLittle(file, word, word == 12 || word == 3 ? 4 : 2);
    // A three-word end record brings the metafile body to 9 + 3 = 12 words, the size the header
    // claims.
    for (std::uint64_t word : {3, 0, 0}) PutLittle(file, word, 2);
    return file;
}

Bytes PlainWmf() {
    Bytes file = PlaceableWmf(1, 1, 1);
    // Dropping the 22-byte placeable header leaves a bare metafile that carries no box, so its
    // size reads as 0 x 0.
    file.erase(file.begin(), file.begin() + 22);
    return file;
}

Bytes Emf(std::int32_t frameRight, std::int32_t frameBottom, std::uint32_t signature = 0x464D4520) {
    Bytes file;
    PutLittle(file, 1, 4);
    PutLittle(file, 88, 4);
    for (int i = 0; i < 4; ++i) PutLittle(file, 0, 4);  // bounds
    // The frame is given in 1/100 mm. 2540 units make one inch, which the test expects as 96
    // pixels, so 5080 units give 192.
    for (std::int32_t v : {0, 0, frameRight, frameBottom}) PutLittle(file, static_cast<std::uint32_t>(v), 4);
    PutLittle(file, signature, 4);
    PutLittle(file, 0x10000, 4);
    PutLittle(file, 88, 4);
    // The header record and the file-size field are both 88 bytes, and the fields after the size
    // are zero.
    file.resize(88, 0);
    return file;
}

Bytes With(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> patch) {
    // The function has no bounds check, so at plus the patch length must be within bytes.
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}
Bytes LittleAt(Bytes bytes, std::size_t at, std::uint32_t value) {
    // The function overwrites a 32-bit little-endian field, for example the BMP pixel offset at
    // byte 10, the width at 18 or the height at 22.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}
// The largest single allocation since it was last set to 0.
std::atomic<std::size_t> largestAllocation{0};

// The offset of the first JPEG start-of-frame segment.
std::size_t FrameAt(const Bytes& jpeg) {
    // The scan finds the first FF C0 pair and returns 0 when there is none. After that marker come
    // a 2-byte length and a 1-byte precision, then the height and width, which start at offset +
    // 5.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i;
    return 0;
}

}  // namespace

// AddressSanitizer, under which the tests run, reports every allocation here.
extern "C" void __sanitizer_malloc_hook(const volatile void*, std::size_t size) {
    // compare_exchange_weak reloads largest when it fails, so the loop ends once size no longer
    // exceeds the stored value or the store succeeds.
    std::size_t largest = largestAllocation;
    while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
    }
}

TEST(Picture, ExtensionChoosesTheReaderWithoutRegardToCase) {
    TempFolder folder;
    WriteBytes(folder / "PHOTO.BMP", GoodBmp());
    // Only the text after the last dot counts, and its case is ignored. Each width proves which
    // reader opened the file.
    WriteBytes(folder / "a.b.Png", GoodPng(folder));
    WriteBytes(folder / "c.JPEG", GoodJpeg(folder));
    WriteBytes(folder / "d.Jpg", GoodJpeg(folder));
    EXPECT_EQ(LoadPicture(folder / "PHOTO.BMP")->Width(), 5);
    EXPECT_EQ(LoadPicture(folder / "a.b.Png")->Width(), 8);
    EXPECT_EQ(LoadPicture(folder / "c.JPEG")->Width(), 16);
    EXPECT_EQ(LoadPicture(folder / "d.Jpg")->ToBitmap().Width(), 16);
}

// A caller that needs a window of the picture gets its rows, as the whole picture has
// them, from every reader: the interlaced PNG and the run-length coded BMP hold only the
// window's rows while the rest of the picture is decoded around them.
TEST(Picture, AWindowsRowsAreTheWholePicturesRows) {
    TempFolder folder;
    Bytes rows(9 * 7 * 3);
    // i * 37 % 251 gives neighbouring samples different values, so a row or column handed out in
    // the wrong place would show up.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 37 % 251);
    WritePng(folder / "plain.png", {.width = 9, .height = 7, .rows = rows.data()});
    WritePng(folder / "interlaced.png", {.width = 9, .height = 7, .interlaced = true, .rows = rows.data()});
    WriteJpeg(folder / "photo.jpg", {.width = 9, .height = 7}, rows.data());
    WriteBytes(folder / "plain.bmp", GoodBmp());
    std::vector<Bgr> palette;
    for (int i = 0; i < 8; ++i) palette.push_back({std::uint8_t(i * 30), std::uint8_t(200 - i), std::uint8_t(i)});
    // Rows from the bottom: a run, an early end of line, a jump into the top row.
    WriteBytes(folder / "coded.bmp", MakeBmp({.width = 4, .height = 4, .bitCount = 8, .compression = 1,
                                              .palette = palette,
                                              .data = {4, 1, 0, 0, 2, 2, 0, 0, 0, 2, 1, 1, 3, 7, 0, 1}}));
    for (const char* name : {"plain.png", "interlaced.png", "photo.jpg", "plain.bmp", "coded.bmp"}) {
        SCOPED_TRACE(name);
        const auto picture = OpenPicture(folder / name);
        const std::vector<Bgr> whole = Pixels(picture->ToBitmap());
        const int height = picture->Height(), width = picture->Width();
        // The windows are an empty Rect, an inner 2 x 2 block, the rows from 2 down, and the whole
        // picture, given as left, top, right, bottom.
        for (const Rect& window : {Rect{}, Rect{1, 1, 3, 3}, Rect{0, 2, width, height}, Rect{0, 0, width, height}}) {
            SCOPED_TRACE(std::to_string(window.left) + "," + std::to_string(window.top) + " .. " +
                         std::to_string(window.right) + "," + std::to_string(window.bottom));
            int expected = window.top;
            picture->DecodeRows(window, [&](int row, const std::uint8_t* bgr) {
                ASSERT_EQ(row, expected++);
                // The row buffer is indexed by the absolute x, so it spans the full width even
                // when the window is narrower.
                for (int x = window.left; x < window.right; ++x)
                    ASSERT_EQ((Bgr{bgr[3 * x], bgr[3 * x + 1], bgr[3 * x + 2]}),
                              whole[static_cast<std::size_t>(row * width + x)]);
            });
            // An empty window must hand out no rows, so expected stays at top. Any other window
            // must hand out every row from top up to bottom.
            EXPECT_EQ(expected, window.Width() > 0 ? window.bottom : window.top);
        }
    }
}

TEST(Picture, IconsAndMetafilesGiveTheirSizeButNoBitmap) {
    struct Case {
        const char* name;
        const char* file;
        Bytes bytes;
        int width, height;
    };
    const Case cases[] = {
        {"icon", "a.ico", Icon(32, 48), 32, 48},
        {"icon of 256 pixels", "b.ICO", Icon(0, 0), 256, 256},
        {"placeable metafile, 1440 units an inch", "c.wmf", PlaceableWmf(1440, 720, 1440), 96, 48},
        {"metafile without a size", "d.WMF", PlainWmf(), 0, 0},
        {"enhanced metafile, frame in 1/100 mm", "e.emf", Emf(2540, 5080), 96, 192},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / c.file, c.bytes);
        const auto picture = LoadPicture(folder / c.file);
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        try {
            picture->ToBitmap();
            ADD_FAILURE() << "converted";
        } catch (const EConvertError& e) {
            // The message must begin with the file's path followed by ": ".
            EXPECT_EQ(std::string(e.what()).rfind(folder / c.file + ": ", 0), 0u) << e.what();
        }
        EXPECT_THROW(picture->DecodeRows([](int, const std::uint8_t*) {}), EConvertError);
    }
}

// A metafile may ask for a frame of many millions of pixels; refusing to give its rows
// must not first take memory for one of them.
TEST(Picture, AHugeMetafileIsRefusedWithoutTakingRowMemory) {
    largestAllocation = 0;
    // A 1 MiB allocation that the hook misses means the hook is not running, and the test is then
    // skipped instead of passing on a largest value of 0.
    const std::vector<char> probe(1 << 20);
    if (largestAllocation < probe.size()) GTEST_SKIP() << "allocations are seen only under AddressSanitizer";

    TempFolder folder;
    // A frame of INT32_MAX hundredths of a mm is about 845,000 inches, roughly 81 million pixels
    // across at 96 per inch, so one BGR row would take over 240 MB.
    WriteBytes(folder / "huge.emf", Emf(INT32_MAX, 2540));
    const auto picture = LoadPicture(folder / "huge.emf");
    ASSERT_GT(picture->Width(), 80'000'000);
    // The reset comes after loading, so only what DecodeRows allocates is measured.
    largestAllocation = 0;
    EXPECT_THROW(picture->DecodeRows([](int, const std::uint8_t*) {}), EConvertError);
    EXPECT_LT(largestAllocation, std::size_t{1} << 20);
}

TEST(Picture, EveryUnreadableFileGivesAClearErrorNamingIt) {
    enum class Kind { Graphic, InOut };
    struct Case {
        const char* name;
        const char* file;
        Bytes bytes;
        Kind kind;
        const char* says;
    };
    TempFolder folder;
    const Bytes bmp = GoodBmp(), png = GoodPng(folder), jpeg = GoodJpeg(folder);
    // The negative height marks the rows as top-down, which the reader refuses for run-length
    // coding. The one black palette entry and an immediate end of bitmap keep the rest of the file
    // valid.
    const Bytes rle = MakeBmp({.width = 2, .height = -2, .bitCount = 8, .compression = 1, .palette = {{}}, .data = {0, 1}});
    const Bytes twoBits = MakeBmp({.width = 2, .height = 2, .bitCount = 2, .data = Bytes(8)});
    const Bytes holes = MakeBmp({.width = 2, .height = 2, .bitCount = 16, .compression = 3,
                                 .masks = {0xF00F, 0x0F00, 0x00F0}, .data = Bytes(8)});
    // The JPEG offsets used below are found with FrameAt, not fixed.
    const std::size_t frame = FrameAt(jpeg);
    // Bytes 10, 14, 18 and 22 of a BMP are the pixel offset, info-header size, width and height.
    // PNG byte 29 is the first byte of the header chunk's CRC. JPEG byte 1 is the second byte of
    // the start marker, and 0xEA60 is 60000.
    const Case cases[] = {
        {"BMP: wrong magic", "a.bmp", With(bmp, 0, {'X'}), Kind::Graphic, "BMPファイルではありません"},
        {"BMP: header cut short", "a.bmp", Cut(bmp, 30), Kind::Graphic, "途中で切れています"},
        {"BMP: pixel data cut short", "a.bmp", Cut(bmp, bmp.size() - 5), Kind::Graphic, "途中で切れています"},
        {"BMP: pixel data offset past the end", "a.bmp", LittleAt(bmp, 10, 100000), Kind::Graphic, "ファイルの外にあります"},
        {"BMP: pixel data offset inside the header", "a.bmp", LittleAt(bmp, 10, 30), Kind::Graphic, "ファイルの外にあります"},
        {"BMP: absurd size", "a.bmp", LittleAt(LittleAt(bmp, 18, 100000), 22, 100000), Kind::Graphic, "100000 x 100000"},
        {"BMP: zero width", "a.bmp", LittleAt(bmp, 18, 0), Kind::Graphic, "が正しくありません"},
        {"BMP: unknown header size", "a.bmp", LittleAt(bmp, 14, 64), Kind::Graphic, "BMPヘッダーの大きさ 64"},
        {"BMP: 2 bits per pixel", "a.bmp", twoBits, Kind::Graphic, "対応していないBMP形式です"},
        {"BMP: colour mask with holes", "a.bmp", holes, Kind::Graphic, "色マスク"},
        {"BMP: run-length coded top-down", "a.bmp", rle, Kind::Graphic, "上から下への行順"},
        {"PNG: wrong signature", "a.png", With(png, 1, {'Q'}), Kind::Graphic, "PNG画像を読み込めません"},
        {"PNG: image data cut short", "a.png", Cut(png, png.size() - 20), Kind::Graphic, "PNG画像を読み込めません"},
        {"PNG: damaged header checksum", "a.png", With(png, 29, {0}), Kind::Graphic, "PNG画像を読み込めません"},
        {"PNG: absurd size", "a.png", PngHeaderOnly(40000, 40000), Kind::Graphic, "40000 x 40000"},
        {"JPEG: wrong magic", "a.jpg", With(jpeg, 1, {0}), Kind::Graphic, "JPEG画像を読み込めません"},
        {"JPEG: header cut short", "a.jpg", Cut(jpeg, frame), Kind::Graphic, "JPEG画像を読み込めません"},
        {"JPEG: absurd size", "a.jpg", With(jpeg, frame + 5, {0xEA, 0x60, 0xEA, 0x60}), Kind::Graphic,
         "60000 x 60000"},
        {"icon: a cursor", "a.ico", Icon(16, 16, 2), Kind::Graphic, "アイコンファイルではありません"},
        {"icon: image outside the file", "a.ico", Icon(16, 16, 1, 1000), Kind::Graphic, "ファイルの外にあります"},
        {"metafile: wrong checksum", "a.wmf", PlaceableWmf(10, 10, 96, 1), Kind::Graphic, "チェックサム"},
        {"enhanced metafile: wrong signature", "a.emf", Emf(10, 10, 0x12345678), Kind::Graphic,
         "拡張メタファイルではありません"},
        {"a PNG named .bmp", "a.bmp", png, Kind::Graphic, "BMPファイルではありません"},
        {"a BMP named .jpeg", "a.jpeg", bmp, Kind::Graphic, "JPEG画像を読み込めません"},
        {"unknown extension", "a.gif", bmp, Kind::Graphic, "\".gif\""},
        {"no extension", "bmp", bmp, Kind::Graphic, "画像の拡張子がありません"},
        {"empty file", "a.png", {}, Kind::Graphic, "ファイルが空です"},
        {"missing file", "missing.png", {}, Kind::InOut, "ファイルを開けません"},
        {"a folder", "folder.png", {}, Kind::InOut, "ファイルではありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.file;
        // File names repeat across cases, so whatever the previous case left at the path is
        // removed first.
        std::filesystem::remove_all(path);
        // folder.png is made a directory and missing.png is never created. Every other case writes
        // its bytes.
        if (std::string(c.file) == "folder.png")
            mkdir(path.c_str(), 0700);
        else if (std::string(c.file) != "missing.png")
            WriteBytes(path, c.bytes);
        try {
            LoadPicture(path);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            // Graphic cases must throw EInvalidGraphic and InOut cases EInOutError, both caught
            // through their common Exception base.
            const bool rightKind = c.kind == Kind::Graphic ? dynamic_cast<const EInvalidGraphic*>(&e) != nullptr
                                                           : dynamic_cast<const EInOutError*>(&e) != nullptr;
            EXPECT_TRUE(rightKind) << message;
        }
    }
}

// A named pipe in a picture folder has no writer: opening it must not wait for one.
TEST(Picture, ANamedPipeIsRefusedAtOnce) {
    TempFolder folder;
    const std::string path = folder / "pipe.png";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The load runs in a child process whose alarm ends it after 10 seconds if opening the pipe
    // blocks. A return of 0 means the right message, 2 a wrong message, and 1 no error at all.
    const int code = RunInChild([&] {
        alarm(10);
        try {
            LoadPicture(path);
        } catch (const EInOutError& e) {
            return std::string(e.what()) == path + ": ファイルではありません。" ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
}
