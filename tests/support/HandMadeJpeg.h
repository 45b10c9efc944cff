#pragma once

#include <cstdint>
#include <vector>

// JPEG files put together marker by marker, as hostile files are: the header of any
// picture size, and scans that carry no data at all, which arithmetic decoding takes as
// a scan of zeros and still passes over every block of the planes it holds.

struct JpegFrameSpec {
    int width = 0;
    int height = 0;
    int components = 1;  // 1 grey; 3 colour, the last two planes at half resolution
    bool progressive = true;
    bool arithmetic = true;
};

class HandMadeJpeg {
public:
    /// The start of the file, one quantization table and the frame header.
    explicit HandMadeJpeg(const JpegFrameSpec& frame);

    /// A scan of the frame's first `components` planes, of coefficients `first` to
    /// `last`, with the successive approximation bits `high` and `low`.
    HandMadeJpeg& Scan(int components, int first, int last, int high, int low);
    /// `count` scans as Scan makes them.
    HandMadeJpeg& Scans(int count, int components, int first, int last, int high, int low);
    /// A marker whose length field says `length`, followed by as many zero bytes as that
    /// length counts after the field, none when it is below 2.
    HandMadeJpeg& Marker(std::uint8_t code, int length);
    /// The file, with its end-of-image marker.
    std::vector<std::uint8_t> Bytes() const;

private:
    void PutU16(int value);

    std::vector<std::uint8_t> bytes_;
};
