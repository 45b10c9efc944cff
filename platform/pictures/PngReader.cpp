#include "pictures/PngReader.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "pictures/CallbackFailure.h"
#include "pictures/PictureFile.h"
#include "pictures/PngFileSource.h"

namespace {

enum class PngOutcome { Done, Failed, Stopped };

// libpng reports an error by calling the error function, which must not return: ours
// jumps back into RunPng. No C++ frame may lie between, so RunPng holds plain data
// only, never lets an exception through, and the caller turns its outcome into one.
struct PngJob {
    PngFileSource* source = nullptr;
    bool decode = false;    // false: read the header only
    png_uint_32 width = 0;  // read from the header; when decoding, what it must still say
    png_uint_32 height = 0;
    // When decoding, each callback returns null or false to stop. Rows of a picture that
    // is not interlaced come one at a time: room for row y (width * 3 bytes), then row y
    // is done. An interlaced picture's rows are complete only after its last pass: the
    // context first takes room to hold the rows it keeps and gives a scratch row
    // (width * 3 bytes); each row of a pass is then put, its `count` pixels landing on
    // row y at columns firstX, firstX + stepX and so on; the held rows are done at the end.
    unsigned char* (*rowFor)(void* context, png_uint_32 y) = nullptr;
    bool (*rowDone)(void* context, png_uint_32 y) = nullptr;
    unsigned char* (*holdRows)(void* context) = nullptr;
    void (*putPixels)(void* context, png_uint_32 y, png_uint_32 firstX, png_uint_32 stepX,
                      const unsigned char* bgr, png_uint_32 count) = nullptr;
    bool (*heldRowsDone)(void* context) = nullptr;
    void* context = nullptr;
    char message[256] = {};
};

void JumpOut(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, say) leave the picture readable.
void Unprinted(png_structp, png_const_charp) {}

PngOutcome Fail(PngJob& job, png_structp* png, png_infop* info, const char* message) {
    png_destroy_read_struct(png, info, nullptr);
    std::snprintf(job.message, sizeof job.message, "%s", message);
    return PngOutcome::Failed;
}

// Reads the rows of the picture whose header `png` has read, as the job asks; false when
// a callback stops.
bool ReadRows(PngJob& job, png_structp png, bool interlaced) {
    if (!interlaced) {
        for (png_uint_32 y = 0; y < job.height; ++y) {
            unsigned char* row = job.rowFor(job.context, y);
            if (!row) return false;
            png_read_row(png, row, nullptr);
            if (!job.rowDone(job.context, y)) return false;
        }
        return true;
    }
    // Each of the seven passes stores a sparser grid of the picture as rows of its own;
    // libpng leaves out the passes that hold no pixel of a small picture.
    unsigned char* scratch = job.holdRows(job.context);
    if (!scratch) return false;
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(job.width, pass), rows = PNG_PASS_ROWS(job.height, pass);
        if (columns == 0 || rows == 0) continue;
        for (png_uint_32 row = 0; row < rows; ++row) {
            png_read_row(png, scratch, nullptr);
            job.putPixels(job.context, PNG_ROW_FROM_PASS_ROW(row, pass), PNG_PASS_START_COL(pass),
                          PNG_PASS_COL_OFFSET(pass), scratch, columns);
        }
    }
    return job.heldRowsDone(job.context);
}

PngOutcome RunPng(PngJob& job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, JumpOut, Unprinted);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) return Fail(job, &png, nullptr, "メモリが足りません");
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::Failed;
    }
    job.source->Attach(png);
    png_read_info(png, info);
    png_uint_32 width, height;
    int depth, colorType;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (!job.decode) {
        job.width = width;
        job.height = height;
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::Done;
    }
    if (width != job.width || height != job.height)
        return Fail(job, &png, &info, "ファイルが開いた後に変わりました");
    // Every kind of pixel becomes 8-bit blue, green, red.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16) png_set_strip_16(png);
    png_set_strip_alpha(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 3)
        return Fail(job, &png, &info, "対応していないピクセル形式です");
    if (!ReadRows(job, png, interlaced)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::Stopped;
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return PngOutcome::Done;
}

// A failing read is the file layer's error; everything else, damaged data or a file cut
// short, is the picture's.
[[noreturn]] void RaisePngError(const std::string& path, const PngJob& job) {
    if (job.source->Failed()) job.source->Rethrow();
    RaiseBadPicture(path, std::string("PNG画像を読み込めません（") + job.message + "）。");
}

class PngPicture final : public Picture {
public:
    PngPicture(std::unique_ptr<PictureFile> file, int width, int height)
        : Picture(file->Path(), width, height, DataCheck::OnLoading), file_(std::move(file)) {}

private:
    struct Context {
        RowTarget& target;
        int width;
        const Rect& window;
        std::unique_ptr<HeldRows> held;
        std::vector<unsigned char> scratch;
        CallbackFailure failure;
    };

    void Decode(RowTarget& target) override { DecodeWindow(Rect{0, 0, Width(), Height()}, target); }

    // A picture that is not interlaced hands over every row as it comes; an interlaced
    // one holds only the window's rows until its last pass.
    void DecodeWindow(const Rect& window, RowTarget& target) override {
        Context context{target, Width(), window, nullptr, {}, {}};
        PngFileSource source(*file_);
        PngJob job;
        job.source = &source;
        job.decode = true;
        job.width = static_cast<png_uint_32>(Width());
        job.height = static_cast<png_uint_32>(Height());
        job.rowFor = [](void* c, png_uint_32 y) noexcept {
            auto& context = *static_cast<Context*>(c);
            unsigned char* row = nullptr;
            context.failure.Run([&] { row = context.target.Row(static_cast<int>(y)); });
            return row;
        };
        job.rowDone = [](void* c, png_uint_32 y) noexcept {
            auto& context = *static_cast<Context*>(c);
            return context.failure.Run([&] { context.target.Done(static_cast<int>(y)); });
        };
        job.holdRows = [](void* c) noexcept {
            auto& context = *static_cast<Context*>(c);
            unsigned char* scratch = nullptr;
            context.failure.Run([&] {
                context.held = std::make_unique<HeldRows>(context.window);
                context.scratch.resize(static_cast<std::size_t>(context.width) * 3);
                scratch = context.scratch.data();
            });
            return scratch;
        };
        job.putPixels = [](void* c, png_uint_32 y, png_uint_32 firstX, png_uint_32 stepX, const unsigned char* bgr,
                           png_uint_32 count) noexcept {
            auto& held = *static_cast<Context*>(c)->held;
            std::uint8_t* row = held.Row(y);
            if (!row) return;
            for (png_uint_32 i = 0; i < count; ++i) held.Put(row, firstX + std::int64_t{i} * stepX, bgr + 3 * i);
        };
        job.heldRowsDone = [](void* c) noexcept {
            auto& context = *static_cast<Context*>(c);
            return context.failure.Run([&] { context.held->HandOut(context.target); });
        };
        job.context = &context;
        switch (RunPng(job)) {
            case PngOutcome::Done:
                return;
            case PngOutcome::Failed:
                RaisePngError(Path(), job);
            case PngOutcome::Stopped:
                context.failure.Rethrow();
        }
    }

    std::unique_ptr<PictureFile> file_;
};

}  // namespace

std::unique_ptr<Picture> LoadPngPicture(const std::string& path) {
    auto file = std::make_unique<PictureFile>(path);
    PngFileSource source(*file);
    PngJob job;
    job.source = &source;
    if (RunPng(job) != PngOutcome::Done) RaisePngError(path, job);
    CheckPixelBudget(path, job.width, job.height);
    return std::make_unique<PngPicture>(std::move(file), static_cast<int>(job.width), static_cast<int>(job.height));
}
