#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

/// Where a JPEG file's bytes come from: `read` puts up to `count` bytes from `offset` into
/// `buffer` and returns how many, 0 at the end of the file, or -1 when reading failed (the
/// context keeps why, for the caller to raise once the library has returned).
struct JpegFileReader {
    long (*read)(void* context, std::uint64_t offset, JOCTET* buffer, std::size_t count) = nullptr;
    void* context = nullptr;
};

/// Makes `info` read its data through `reader` the way jpeg_stdio_src reads a file (an
/// empty file is the same error, a file that ends early the same warning and the same
/// fake end marker), through a buffer large enough that the library's fast Huffman
/// decoder, which wants several kilobytes at hand, decodes nearly every block. A failed
/// read stops the library with JERR_FILE_READ.
void UseJpegFileSource(j_decompress_ptr info, const JpegFileReader& reader);

/// Reads from `reader` as a source does: up to `count` bytes from `offset`, 0 at the end;
/// a failed read stops the library with JERR_FILE_READ.
std::size_t ReadJpegFile(j_decompress_ptr info, const JpegFileReader& reader, std::uint64_t offset, JOCTET* buffer,
                         std::size_t count);
