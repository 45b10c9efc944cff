#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Plain use of libjpeg and libpng: writing test pictures, and decoding a JPEG file the
// way an ordinary program does, as the yardstick of the picture readers.

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

struct JpegSpec {
    int width = 0;
    int height = 0;
    int components = 3;  // 1 grey; 3 red, green, blue; 4 C, M, Y, K as stored (255 = no ink)
    bool ycck = false;   // four components stored as YCCK rather than CMYK
    int quality = 90;
    bool progressive = false;
    int hSampling = 0;  // the first component's sampling factors; 0: libjpeg's default
    int vSampling = 0;
    int restartInterval = 0;  // MCUs between restart markers; 0: none
    bool arithmetic = false;  // arithmetic rather than Huffman coding
    bool dcScanOnly = false;  // progressive: one scan of the blocks' mean values alone
};
/// Writes `samples` (rows of spec.components bytes a pixel, top row first) as a JPEG file.
void WriteJpeg(const std::string& path, const JpegSpec& spec, const std::uint8_t* samples);
/// Writes the rows that `row` gives, top row first, as a JPEG file: a large picture
/// needs no room for all its samples. A progressive file of Huffman coding, or of
/// several scans, still takes the library six bytes a sample while writing.
void WriteJpeg(const std::string& path, const JpegSpec& spec, const std::function<const std::uint8_t*(int y)>& row);

/// A picture decoded by the library alone: rows of red, green, blue in one buffer.
struct PlainPicture {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t[]> rgb;
};
/// A JPEG file's bytes with the last scan repeated until the file holds `total` scans, as
/// hostile files do: the library takes each repetition as one more refinement.
std::vector<std::uint8_t> WithRepeatedScans(std::vector<std::uint8_t> jpeg, int total);
/// A progressive colour JPEG file's bytes made to claim `side` x `side` pixels with colour
/// planes as large as the picture: six bytes of coefficients a pixel while decoding. Only
/// the header fits the claim.
std::vector<std::uint8_t> WithFullColourSize(std::vector<std::uint8_t> progressive, int side);

/// Decodes a colour or grey JPEG file with libjpeg's defaults.
PlainPicture DecodeJpegPlain(const std::string& path);
/// Decodes an 8-bit colour PNG file with libpng.
PlainPicture DecodePngPlain(const std::string& path);

struct PngSpec {
    int width = 0;
    int height = 0;
    int colorType = 2;  // a PNG_COLOR_TYPE_...
    int bitDepth = 8;
    bool interlaced = false;
    const std::uint8_t* rows = nullptr;     // rows as the file stores them, top row first
    std::vector<std::array<std::uint8_t, 3>> palette = {};  // red, green, blue
    std::vector<std::uint8_t> paletteAlpha = {};  // a tRNS chunk for a palette picture
    int compression = 6;
};
/// Writes a PNG file; the rows are taken as they stand (16-bit samples big-endian).
void WritePng(const std::string& path, const PngSpec& spec);
/// Bytes of one stored PNG row of `spec`.
std::size_t PngRowBytes(const PngSpec& spec);
