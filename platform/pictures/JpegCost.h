#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

// What decoding a JPEG file may cost, in proportion to its size in bytes. A scan costs a
// pass over every block of the planes it holds, and a progressive or multi-scan file
// keeps the coefficients of the whole picture while decoding, however few bytes the file
// takes: a file of a hundred bytes can ask for minutes of work or gigabytes of memory.
// A photograph pays for its blocks in bytes, so these bounds leave every photograph up
// to the largest picture taken its decoding, and keep any file of under a megabyte to a
// few seconds and well under 200 MiB.

/// Samples (a block's 64 coefficients of one plane, counted a scan at a time) that any
/// Huffman-coded file may hold, and how many more each byte of it buys. Even the
/// flattest photograph, a clear sky at the lowest quality, holds at most 1400 of them a
/// byte in libjpeg's usual progressive script. Where the file spends next to no bytes on
/// them, decoding them costs half a nanosecond each.
constexpr std::uint64_t kJpegFreeHuffmanSamples = std::uint64_t{1} << 28;
constexpr std::uint64_t kJpegHuffmanSamplesPerByte = 4096;

/// The same for an arithmetic-coded file, whose decoder spends up to 40 ns on a sample
/// that costs the file a thirtieth of a bit. Cameras and phones do not write such
/// files; a photograph coded so holds about 10 to 60 samples a byte.
constexpr std::uint64_t kJpegFreeArithmeticSamples = std::uint64_t{1} << 26;
constexpr std::uint64_t kJpegArithmeticSamplesPerByte = 64;

/// Coefficient memory (128 bytes a block) that any progressive or multi-scan file may
/// take, and how much more each byte of it buys: less than the least a Huffman-coded
/// progressive picture takes, about two bits a block (a clear sky at quality 50 takes 510
/// bytes of coefficients a byte, a smooth photograph at a low quality 100 to 400, most
/// photographs 10 to 60). A file of under a mebibyte takes at most
/// kJpegMostCoefficientBytesUnderAMebibyte, which keeps the whole run under 200 MiB.
constexpr std::uint64_t kJpegFreeCoefficientBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t kJpegCoefficientBytesPerByte = 640;
constexpr std::uint64_t kJpegMostCoefficientBytesUnderAMebibyte = std::uint64_t{176} << 20;

/// The samples that the scans of a file of `fileBytes` may hold in all.
std::uint64_t AllowedJpegScanSamples(std::uint64_t fileBytes, bool arithmetic);

/// The coefficient memory that a progressive or multi-scan file of `fileBytes` may take.
std::uint64_t AllowedJpegCoefficientBytes(std::uint64_t fileBytes);

/// The memory the library takes for the coefficients of the whole picture of `info`,
/// whose header it has read, when the file has several scans.
std::uint64_t JpegCoefficientBytes(j_decompress_ptr info);
