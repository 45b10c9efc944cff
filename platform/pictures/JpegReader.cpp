#include "pictures/JpegReader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "pictures/CallbackFailure.h"
#include "pictures/JpegCost.h"
#include "pictures/JpegFileSource.h"
#include "pictures/JpegScanTally.h"
#include "pictures/PictureFile.h"

namespace {

// Why the library stopped before the end, besides damaged data.
enum class JpegCause { None, Scans, Work, Memory, MemoryForSize, Read };

// libjpeg reports an error by calling error_exit, which must not return: ours jumps back
// into RunJpeg. No C++ frame may lie between, so RunJpeg holds plain data only, never
// lets an exception through, and the caller turns its outcome into one afterwards.
struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    JpegCause cause = JpegCause::None;
};

[[noreturn]] void Stop(j_common_ptr info, JpegCause cause) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->cause = cause;
    std::longjmp(errors->jump, 1);
}

void JumpOut(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // Past the memory budget the library would go on in a temporary file, which it has not.
    if (info->err->msg_code == JERR_NO_BACKING_STORE) Stop(info, JpegCause::Memory);
    if (info->err->msg_code == JERR_FILE_READ) Stop(info, JpegCause::Read);
    Stop(info, JpegCause::None);
}

JpegCause CostCause(const JpegScanTally& tally, std::uint64_t allowedSamples) {
    if (tally.scans > kMaxJpegScans) return JpegCause::Scans;
    if (tally.samples > allowedSamples) return JpegCause::Work;
    return JpegCause::None;
}

// Counts each scan as the library starts it: the monitor is called before each step of
// reading the scans, and stops at the first scan beyond the limits. The count made
// before decoding refuses such a file sooner; this one holds the limits on what is
// really decoded, also when the file changes between the two.
struct ScanWatch {
    jpeg_progress_mgr manager;  // first: libjpeg sees only this part
    JpegScanTally tally;
    std::uint64_t allowedSamples;
};

void WatchScans(j_common_ptr common) {
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    ScanWatch& watch = *reinterpret_cast<ScanWatch*>(info->progress);
    if (info->input_scan_number == watch.tally.scans) return;
    watch.tally.Add(info->cur_comp_info, info->comps_in_scan);
    if (const JpegCause cause = CostCause(watch.tally, watch.allowedSamples); cause != JpegCause::None)
        Stop(common, cause);
}

// Warnings about damaged data keep libjpeg's own way of going on, unprinted.
void Unprinted(j_common_ptr) {}

enum class JpegOutcome { Done, Failed, Stopped };

struct JpegJob {
    JpegFileReader reader;
    bool decode = false;  // false: read the header only
    int width = 0;        // read from the header; when decoding, what it must still say
    int height = 0;
    std::uint64_t fileBytes = 0;  // when decoding: the file's size, which bounds its cost
    Rect window;          // when decoding: the rows and columns that must be right
    // When decoding: room for row y (width * 3 bytes) or null to stop; then the row is
    // done, and false stops. Only the window's rows are asked for.
    unsigned char* (*rowFor)(void* context, int y) = nullptr;
    bool (*rowDone)(void* context, int y) = nullptr;
    void* context = nullptr;
    char message[JMSG_LENGTH_MAX] = {};
    JpegCause cause = JpegCause::None;
    // When decoding: what the file's size allows, and what its coefficients would take.
    std::uint64_t allowedSamples = 0;
    std::uint64_t allowedCoefficientBytes = 0;
    std::uint64_t coefficientBytes = 0;
};

// CMYK JPEG files store their samples inverted (255 is no ink), as the programs that
// write them do.
void CmykToBgr(const JSAMPLE* cmyk, JSAMPLE* bgr, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned k = cmyk[3];
        bgr[0] = static_cast<JSAMPLE>((cmyk[2] * k + 127) / 255);
        bgr[1] = static_cast<JSAMPLE>((cmyk[1] * k + 127) / 255);
        bgr[2] = static_cast<JSAMPLE>((cmyk[0] * k + 127) / 255);
    }
}

// Narrows the decoded columns to those from `left` to `right` (exclusive) and returns
// the first decoded column. The library treats the edges of a narrowed row as the
// picture's own: the smooth upsampling of subsampled chroma takes its neighbour sample
// from the next block, and the block smoothing of an unfinished progressive picture
// looks two blocks to each side. A margin of three block columns of the most
// subsampled component keeps the wanted pixels as a whole decode gives them.
JDIMENSION CropColumns(jpeg_decompress_struct& info, int left, int right) {
    const int margin = 3 * info.max_h_samp_factor * info.min_DCT_scaled_size;
    JDIMENSION xoffset = static_cast<JDIMENSION>(std::max(left - margin, 0));
    JDIMENSION columns = static_cast<JDIMENSION>(std::min(right + margin, static_cast<int>(info.output_width))) - xoffset;
    if (columns >= info.output_width) return 0;
    jpeg_crop_scanline(&info, &xoffset, &columns);
    return xoffset;
}

JpegOutcome RunJpeg(JpegJob& job) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOut;
    errors.manager.output_message = Unprinted;
    ScanWatch watch{};
    watch.manager.progress_monitor = WatchScans;
    watch.allowedSamples = kMaxJpegScanSamples;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::memcpy(job.message, errors.message, sizeof job.message);
        job.cause = errors.cause;
        return JpegOutcome::Failed;
    }
    jpeg_create_decompress(&info);
    info.progress = &watch.manager;
    info.mem->max_memory_to_use = kJpegMemoryBudget;
    UseJpegFileSource(&info, job.reader);
    jpeg_read_header(&info, TRUE);
    if (!job.decode) {
        job.width = static_cast<int>(info.image_width);
        job.height = static_cast<int>(info.image_height);
        jpeg_destroy_decompress(&info);
        return JpegOutcome::Done;
    }
    if (static_cast<int>(info.image_width) != job.width || static_cast<int>(info.image_height) != job.height) {
        jpeg_destroy_decompress(&info);
        std::snprintf(job.message, sizeof job.message, "ファイルが開いた後に変わりました");
        return JpegOutcome::Failed;
    }
    // A file of several scans is read whole into the coefficients before the first row
    // comes out: their room and its scans are counted first, so that a file whose
    // decoding would cost too much is refused before the room is taken and filled. A
    // single scan is the one the header leads to.
    job.allowedSamples = std::min(kMaxJpegScanSamples, AllowedJpegScanSamples(job.fileBytes, info.arith_code));
    watch.allowedSamples = job.allowedSamples;
    JpegScanTally tally;
    if (jpeg_has_multiple_scans(&info)) {
        job.coefficientBytes = JpegCoefficientBytes(&info);
        job.allowedCoefficientBytes = AllowedJpegCoefficientBytes(job.fileBytes);
        if (job.coefficientBytes > job.allowedCoefficientBytes)
            Stop(reinterpret_cast<j_common_ptr>(&info), JpegCause::MemoryForSize);
        tally = TallyJpegScans(&info, job.reader, kMaxJpegScans, job.allowedSamples);
    } else {
        tally.Add(info.cur_comp_info, info.comps_in_scan);
    }
    if (const JpegCause cause = CostCause(tally, job.allowedSamples); cause != JpegCause::None)
        Stop(reinterpret_cast<j_common_ptr>(&info), cause);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    // An empty window still needs one decoded column: the last row is read below.
    const bool empty = job.window.Width() <= 0 || job.window.Height() <= 0;
    const JDIMENSION xoffset = empty ? CropColumns(info, 0, 1) : CropColumns(info, job.window.left, job.window.right);
    const int top = empty ? 0 : std::max(job.window.top, 0);
    const int bottom = empty ? 0 : std::min(job.window.bottom, job.height);
    JSAMPROW spare = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1)[0];
    // Rows above the window cost only their entropy decoding; the library decodes what
    // the upsampling of the window's first rows needs.
    if (top > 0) jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(top));
    bool stopped = false;
    while (static_cast<int>(info.output_scanline) < bottom) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW out = job.rowFor(job.context, y);
        if (!out) {
            stopped = true;
            break;
        }
        out += static_cast<std::size_t>(xoffset) * 3;
        JSAMPROW row = cmyk ? spare : out;
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) CmykToBgr(spare, out, info.output_width);
        if (!job.rowDone(job.context, y)) {
            stopped = true;
            break;
        }
    }
    if (!stopped && info.output_scanline < info.output_height) {
        // A skip to the very end would leave the rest of the data unread: the last row is
        // read, so every row below the window is entropy-decoded and damaged data in it
        // is still reported.
        const JDIMENSION rowsLeft = info.output_height - 1 - info.output_scanline;
        if (rowsLeft > 0) jpeg_skip_scanlines(&info, rowsLeft);
        jpeg_read_scanlines(&info, &spare, 1);
    }
    if (!stopped) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return stopped ? JpegOutcome::Stopped : JpegOutcome::Done;
}

// The file read through the file layer, so that a failing read raises its error: kept
// while the library runs, raised once it has returned.
struct FileReading {
    const PictureFile& file;
    CallbackFailure failure;

    static long Read(void* context, std::uint64_t offset, JOCTET* buffer, std::size_t count) noexcept {
        auto& reading = *static_cast<FileReading*>(context);
        std::size_t got = 0;
        if (!reading.failure.Run([&] { got = reading.file.ReadUpTo(offset, buffer, count); })) return -1;
        return static_cast<long>(got);
    }
    JpegFileReader Reader() { return {Read, this}; }
};

[[noreturn]] void RaiseJpegError(const std::string& path, const JpegJob& job, const FileReading& reading) {
    switch (job.cause) {
        case JpegCause::Scans:
            RaiseBadPicture(path, "JPEG画像のスキャンが " + std::to_string(kMaxJpegScans) +
                                      " を超えています。写真ではありえない数なので読み込みません。");
        case JpegCause::Work:
            RaiseBadPicture(path, "JPEG画像のスキャンがファイルの大きさに比べて多すぎます（各スキャンが含む画素数の合計が、" +
                                      std::to_string(job.fileBytes) + " バイトのこのファイルに許す " +
                                      std::to_string(job.allowedSamples) + " を超えています）。" +
                                      "写真ではありえない量なので読み込みません。");
        case JpegCause::MemoryForSize:
            RaiseBadPicture(path, "JPEG画像の復号に必要なメモリ（" + std::to_string(job.coefficientBytes >> 20) +
                                      " MiB）がファイルの大きさに比べて多すぎます（" + std::to_string(job.fileBytes) +
                                      " バイトのこのファイルに許す上限は " +
                                      std::to_string(job.allowedCoefficientBytes >> 20) + " MiB）。" +
                                      "写真ではありえない量なので読み込みません。");
        case JpegCause::Memory:
            RaiseBadPicture(path, "JPEG画像の復号に必要なメモリが上限の " + std::to_string(kJpegMemoryBudget >> 20) +
                                      " MiB を超えるため読み込みません。");
        case JpegCause::Read:
            reading.failure.Rethrow();
        case JpegCause::None:
            break;
    }
    RaiseBadPicture(path, std::string("JPEG画像を読み込めません（") + job.message + "）。");
}

class JpegPicture final : public Picture {
public:
    JpegPicture(std::unique_ptr<PictureFile> file, int width, int height)
        : Picture(file->Path(), width, height, DataCheck::OnConversion), file_(std::move(file)) {}

private:
    void Decode(RowTarget& target) override { DecodeWindow(Rect{0, 0, Width(), Height()}, target); }

    void DecodeWindow(const Rect& window, RowTarget& target) override {
        struct Context {
            RowTarget& target;
            CallbackFailure failure;
        } context{target, {}};
        FileReading reading{*file_, {}};
        JpegJob job;
        job.reader = reading.Reader();
        job.decode = true;
        job.width = Width();
        job.height = Height();
        job.fileBytes = file_->Size();
        job.window = window;
        job.rowFor = [](void* c, int y) noexcept {
            auto& context = *static_cast<Context*>(c);
            unsigned char* row = nullptr;
            context.failure.Run([&] { row = context.target.Row(y); });
            return row;
        };
        job.rowDone = [](void* c, int y) noexcept {
            auto& context = *static_cast<Context*>(c);
            return context.failure.Run([&] { context.target.Done(y); });
        };
        job.context = &context;
        switch (RunJpeg(job)) {
            case JpegOutcome::Done:
                return;
            case JpegOutcome::Failed:
                RaiseJpegError(Path(), job, reading);
            case JpegOutcome::Stopped:
                context.failure.Rethrow();
        }
    }

    std::unique_ptr<PictureFile> file_;
};

}  // namespace

std::unique_ptr<Picture> LoadJpegPicture(const std::string& path) {
    auto file = std::make_unique<PictureFile>(path);
    FileReading reading{*file, {}};
    JpegJob job;
    job.reader = reading.Reader();
    if (RunJpeg(job) != JpegOutcome::Done) RaiseJpegError(path, job, reading);
    CheckPixelBudget(path, job.width, job.height);
    return std::make_unique<JpegPicture>(std::move(file), job.width, job.height);
}
