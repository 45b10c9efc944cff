#include "pictures/JpegFileSource.h"

#include <jerror.h>

namespace {

// The fast decoder needs up to 5 KB of data at hand for one block group: with the
// standard 4 KB buffer most groups take the slow path, with 64 KB few do, and the
// buffer still takes little fresh memory.
constexpr std::size_t kBufferBytes = std::size_t{64} << 10;

// libjpeg reports errors from these callbacks by jumping out of them: they hold plain
// data only.
struct FileSource {
    jpeg_source_mgr manager;  // first: libjpeg sees only this part
    JpegFileReader reader;
    std::uint64_t offset;  // of the next read
    JOCTET* buffer;
    bool atStart;
};

FileSource& SourceOf(j_decompress_ptr info) { return *reinterpret_cast<FileSource*>(info->src); }

void InitSource(j_decompress_ptr info) { SourceOf(info).atStart = true; }

boolean FillInputBuffer(j_decompress_ptr info) {
    FileSource& source = SourceOf(info);
    std::size_t bytes = ReadJpegFile(info, source.reader, source.offset, source.buffer, kBufferBytes);
    source.offset += bytes;
    if (bytes == 0) {
        if (source.atStart) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source.buffer[0] = 0xFF;
        source.buffer[1] = JPEG_EOI;
        bytes = 2;
    }
    source.manager.next_input_byte = source.buffer;
    source.manager.bytes_in_buffer = bytes;
    source.atStart = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr& manager = *info->src;
    while (count > static_cast<long>(manager.bytes_in_buffer)) {
        count -= static_cast<long>(manager.bytes_in_buffer);
        FillInputBuffer(info);
    }
    manager.next_input_byte += count;
    manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

}  // namespace

std::size_t ReadJpegFile(j_decompress_ptr info, const JpegFileReader& reader, std::uint64_t offset, JOCTET* buffer,
                         std::size_t count) {
    const long got = reader.read(reader.context, offset, buffer, count);
    if (got < 0) ERREXIT(info, JERR_FILE_READ);
    return static_cast<std::size_t>(got);
}

void UseJpegFileSource(j_decompress_ptr info, const JpegFileReader& reader) {
    const auto common = reinterpret_cast<j_common_ptr>(info);
    auto* source = static_cast<FileSource*>((*info->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(FileSource)));
    source->buffer = static_cast<JOCTET*>((*info->mem->alloc_large)(common, JPOOL_PERMANENT, kBufferBytes));
    source->reader = reader;
    source->offset = 0;
    source->atStart = true;
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    info->src = &source->manager;
}
