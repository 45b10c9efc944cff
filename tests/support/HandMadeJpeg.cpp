/*
 * Builds a JPEG byte stream in memory. The constructor writes the start-of-image mark, one
 * quantization table and a frame header. Scan, Scans and Marker then append segments in call
 * order, and Bytes returns a copy closed by the end mark.
 */
#include "HandMadeJpeg.h"

#include <algorithm>

HandMadeJpeg::HandMadeJpeg(const JpegFrameSpec& frame) {
    bytes_ = {0xFF, 0xD8};
    // Table 0, every step 1.
    bytes_.insert(bytes_.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    bytes_.insert(bytes_.end(), 64, 1);
    // Coding and progression together pick one of four frame markers. Every length and size that
    // follows is written big-endian by PutU16.
    const std::uint8_t start = frame.arithmetic ? (frame.progressive ? 0xCA : 0xC9) : (frame.progressive ? 0xC2 : 0xC0);
    bytes_.insert(bytes_.end(), {0xFF, start});
    // The length is eight fixed bytes plus three per component: 17 for colour, 11 for grey.
    PutU16(8 + 3 * frame.components);
    bytes_.push_back(8);
    PutU16(frame.height);
    PutU16(frame.width);
    bytes_.push_back(static_cast<std::uint8_t>(frame.components));
    // Component ids count from 1. In colour the first plane samples 2x2 against 1x1 for the
    // others, which gives those half its resolution.
    for (int c = 0; c < frame.components; ++c)
        bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(c + 1), static_cast<std::uint8_t>(c == 0 && frame.components > 1 ? 0x22 : 0x11), 0});
}

HandMadeJpeg& HandMadeJpeg::Scan(int components, int first, int last, int high, int low) {
    bytes_.insert(bytes_.end(), {0xFF, 0xDA});
    PutU16(6 + 2 * components);
    bytes_.push_back(static_cast<std::uint8_t>(components));
    for (int c = 0; c < components; ++c) bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(c + 1), 0});
    // The last byte packs high above low: high 1 and low 0 give 0x10.
    bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last),
                                 static_cast<std::uint8_t>(high << 4 | low)});
    return *this;
}

HandMadeJpeg& HandMadeJpeg::Scans(int count, int components, int first, int last, int high, int low) {
    for (int i = 0; i < count; ++i) Scan(components, first, last, high, low);
    return *this;
}

HandMadeJpeg& HandMadeJpeg::Marker(std::uint8_t code, int length) {
    bytes_.insert(bytes_.end(), {0xFF, code});
    PutU16(length);
    bytes_.insert(bytes_.end(), static_cast<std::size_t>(std::max(length - 2, 0)), 0);
    return *this;
}

std::vector<std::uint8_t> HandMadeJpeg::Bytes() const {
    // Bytes returns a copy, so the builder stays open for more segments.
    std::vector<std::uint8_t> file = bytes_;
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

void HandMadeJpeg::PutU16(int value) {
    bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}
