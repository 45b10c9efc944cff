#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "pictures/JpegFileSource.h"

/// The scans of a JPEG picture and what decoding them costs. A scan costs a pass over
/// every block of the components it holds, however few bytes its data takes.
struct JpegScanTally {
    int scans = 0;
    std::uint64_t samples = 0;  // the samples of each scan's components, summed over the scans

    /// Counts one scan of `components`.
    void Add(jpeg_component_info* const* components, int count);
};

/// Reads the file of `info`, whose header the library has read, through `reader` from its
/// start without decoding, and counts its scans as the library will meet them: marker by
/// marker, each scan's data skipped to the marker that ends it, up to the end-of-image
/// marker or the end of the file. Stops counting at the first scan that takes the tally
/// beyond `maxScans` or `maxSamples`, and at anything the library would refuse. Costs a
/// read of the file and little memory, so a picture whose scans would cost too much can
/// be refused before the library takes room for its coefficients. A failed read stops
/// the library with JERR_FILE_READ.
JpegScanTally TallyJpegScans(j_decompress_ptr info, const JpegFileReader& reader, int maxScans,
                             std::uint64_t maxSamples);
