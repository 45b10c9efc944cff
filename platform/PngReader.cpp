#include "PngReader.h"

#include <cstdio>
#include <exception>
#include <vector>

#include <png.h>

#include "PictureFile.h"

namespace {

// libpng reports an error by calling the error function, which must not return: ours
// jumps back into RunPng. No C++ frame may lie between, so RunPng holds plain data
// only, never lets an exception through, and the caller turns its outcome into one.
struct PngJob {
    std::FILE* file = nullptr;
    // Room for all rows of a picture of this size (width * 3 bytes each), or null to stop.
    unsigned char** (*rowsFor)(void* context, png_uint_32 width, png_uint_32 height) = nullptr;
    void* context = nullptr;
    bool stopped = false;
    char message[256] = {};
};

void JumpOut(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, say) leave the picture readable.
void Unprinted(png_structp, png_const_charp) {}

bool RunPng(PngJob& job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, JumpOut, Unprinted);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(job.message, sizeof job.message, "メモリが足りません");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, job.file);
    png_read_info(png, info);
    png_uint_32 width, height;
    int depth, colorType;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    // Every kind of pixel becomes 8-bit blue, green, red.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16) png_set_strip_16(png);
    png_set_strip_alpha(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::snprintf(job.message, sizeof job.message, "対応していないピクセル形式です");
        return false;
    }
    unsigned char** rows = job.rowsFor(job.context, width, height);
    if (!rows) {
        png_destroy_read_struct(&png, &info, nullptr);
        job.stopped = true;
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

std::unique_ptr<Picture> LoadPngPicture(const std::string& path) {
    PictureFile file(path);
    struct Context {
        const std::string& path;
        Bitmap pixels;
        std::vector<unsigned char*> rows;
        std::exception_ptr failure;
    } context{path, Bitmap(), {}, nullptr};
    PngJob job;
    job.file = file.StreamFromStart();
    job.rowsFor = [](void* c, png_uint_32 width, png_uint_32 height) noexcept -> unsigned char** {
        auto& context = *static_cast<Context*>(c);
        try {
            CheckPixelBudget(context.path, width, height);
            context.pixels.SetSize(static_cast<int>(width), static_cast<int>(height));
            context.rows.resize(height);
            for (png_uint_32 y = 0; y < height; ++y) context.rows[y] = context.pixels.ScanLine(static_cast<int>(y));
            return context.rows.data();
        } catch (...) {
            context.failure = std::current_exception();
            return nullptr;
        }
    };
    job.context = &context;
    if (!RunPng(job)) {
        if (job.stopped) std::rethrow_exception(context.failure);
        RaiseBadPicture(path, std::string("PNG画像を読み込めません（") + job.message + "）。");
    }
    return std::make_unique<DecodedPicture>(path, std::move(context.pixels));
}
