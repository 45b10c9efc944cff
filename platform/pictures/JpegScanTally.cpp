#include "pictures/JpegScanTally.h"

#include <cstring>

#include <jerror.h>

void JpegScanTally::Add(jpeg_component_info* const* components, int count) {
    ++scans;
    for (int i = 0; i < count; ++i)
        samples += std::uint64_t{components[i]->width_in_blocks} * components[i]->height_in_blocks * DCTSIZE2;
}

namespace {

constexpr int kSos = 0xDA, kSoi = 0xD8, kTem = 0x01, kDnl = 0xDC;
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;

// The file's bytes in order, read a chunk at a time. libjpeg may jump out of a read:
// plain data only.
struct Bytes {
    j_decompress_ptr info;
    JpegFileReader reader;
    JOCTET* chunk;
    std::uint64_t next = 0;  // where the read after this chunk starts
    std::size_t at = 0;
    std::size_t end = 0;

    bool Fill() {
        at = 0;
        end = ReadJpegFile(info, reader, next, chunk, kChunkBytes);
        next += end;
        return end > 0;
    }

    // The next byte, or -1 at the end of the file.
    int Next() {
        if (at == end && !Fill()) return -1;
        return chunk[at++];
    }

    void Skip(std::uint64_t count) {
        if (count <= end - at) {
            at += static_cast<std::size_t>(count);
            return;
        }
        next += count - (end - at);
        at = end = 0;
    }

    // Moves past the next 0xFF byte; false at the end of the file.
    bool PastNextFF() {
        for (;;) {
            if (const void* found = std::memchr(chunk + at, 0xFF, end - at)) {
                at = static_cast<std::size_t>(static_cast<const JOCTET*>(found) - chunk) + 1;
                return true;
            }
            if (!Fill()) return false;
        }
    }
};

bool IsRestart(int code) { return code >= JPEG_RST0 && code <= JPEG_RST0 + 7; }

bool IsSkippedWhenShort(int code) { return code == JPEG_COM || code == kDnl || (code >= JPEG_APP0 && code <= JPEG_APP0 + 15); }

// The code of the next marker as the library finds it: other bytes are skipped, and so
// are fill bytes (0xFF) and a stuffed 0xFF 0x00. Inside a scan's data the library also
// reads past restart markers and drops codes below 0xC0, which are no markers; -1 at the
// end of the file.
int NextMarker(Bytes& bytes, bool inScan) {
    for (;;) {
        if (!bytes.PastNextFF()) return -1;
        int code;
        do code = bytes.Next();
        while (code == 0xFF);
        if (code < 0) return -1;
        if (code == 0 || (inScan && (code < 0xC0 || IsRestart(code)))) continue;
        return code;
    }
}

}  // namespace

JpegScanTally TallyJpegScans(j_decompress_ptr info, const JpegFileReader& reader, int maxScans,
                             std::uint64_t maxSamples) {
    const auto common = reinterpret_cast<j_common_ptr>(info);
    Bytes bytes{info, reader, static_cast<JOCTET*>((*info->mem->alloc_large)(common, JPOOL_IMAGE, kChunkBytes))};
    JpegScanTally tally;
    if (bytes.Next() != 0xFF || bytes.Next() != kSoi) return tally;
    bool inScan = false;
    for (;;) {
        const int code = NextMarker(bytes, inScan);
        inScan = false;
        if (code < 0 || code == JPEG_EOI || code == kSoi) return tally;
        if (code == kTem || IsRestart(code)) continue;
        if (code < 0xC0) return tally;  // an unknown marker, which the library refuses
        const int high = bytes.Next(), low = bytes.Next();
        if (high < 0 || low < 0) return tally;
        const int length = high << 8 | low;
        if (length < 2) {
            // The library reads such a comment, application or line-count marker as empty
            // and goes on; it refuses the others.
            if (IsSkippedWhenShort(code)) continue;
            return tally;
        }
        if (code != kSos) {
            bytes.Skip(static_cast<std::uint64_t>(length) - 2);
            continue;
        }
        const int count = bytes.Next();
        if (count < 1 || count > MAX_COMPS_IN_SCAN || length != count * 2 + 6) return tally;
        jpeg_component_info* components[MAX_COMPS_IN_SCAN];
        int found = 0;
        for (int i = 0; i < count; ++i) {
            const int id = bytes.Next();
            bytes.Next();  // the component's coding tables
            for (int c = 0; c < info->num_components; ++c)
                if (info->comp_info[c].component_id == id) {
                    components[found++] = &info->comp_info[c];
                    break;
                }
        }
        bytes.Skip(3);  // spectral selection and successive approximation
        tally.Add(components, found);
        if (tally.scans > maxScans || tally.samples > maxSamples) return tally;
        inScan = true;
    }
}
