#pragma once

#include <cstdio>

#include <jpeglib.h>

/// Makes `info` read its data from `file` the way jpeg_stdio_src does (an empty file is
/// the same error, a file that ends early the same warning and the same fake end
/// marker), through a buffer large enough that the library's fast Huffman decoder,
/// which wants several kilobytes at hand, decodes nearly every block.
void UseJpegFileSource(j_decompress_ptr info, std::FILE* file);
