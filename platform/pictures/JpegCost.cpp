/*
 * Turns a JPEG file's size into bounds on its decoding work and coefficient memory, and computes
 * the coefficient memory a read header asks for; the reader refuses a file whose counts pass these
 * bounds.
 */
#include "pictures/JpegCost.h"

#include <algorithm>

namespace {
constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;
}  // namespace

std::uint64_t AllowedJpegScanSamples(std::uint64_t fileBytes, bool arithmetic) {
    return arithmetic ? kJpegFreeArithmeticSamples + kJpegArithmeticSamplesPerByte * fileBytes
                      : kJpegFreeHuffmanSamples + kJpegHuffmanSamplesPerByte * fileBytes;
}

std::uint64_t AllowedJpegCoefficientBytes(std::uint64_t fileBytes) {
    const std::uint64_t proportional = kJpegFreeCoefficientBytes + kJpegCoefficientBytesPerByte * fileBytes;
    // Under a mebibyte the proportional bound is capped: 500000 bytes give 16 MiB + 320000000
    // bytes, above 176 MiB, so 176 MiB is allowed.
    return fileBytes < kMebibyte ? std::min(proportional, kJpegMostCoefficientBytesUnderAMebibyte) : proportional;
}

std::uint64_t JpegCoefficientBytes(j_decompress_ptr info) {
    // The library keeps each plane's blocks rounded up to whole groups of its sampling.
    auto roundUp = [](std::uint64_t value, std::uint64_t step) { return (value + step - 1) / step * step; };
    std::uint64_t blocks = 0;
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info& component = info->comp_info[c];
        blocks += roundUp(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor)) *
                  roundUp(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor));
    }
    // Each block holds DCTSIZE2 coefficients of sizeof(JCOEF) bytes.
    return blocks * DCTSIZE2 * sizeof(JCOEF);
}
