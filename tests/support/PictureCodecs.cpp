/*
 * Writes and reads test pictures through libjpeg and libpng, and edits finished JPEG bytes. The
 * pointer form of WriteJpeg only turns a sample buffer into a row callback for the callback form.
 * WithRepeatedScans and WithFullColourSize take bytes by value and return them changed, so they
 * chain with ReadBytes and WriteBytes. The decoders fill one PlainPicture buffer of three bytes a
 * pixel. A file that does not open raises std::runtime_error through OpenOrThrow.
 */
#include "PictureCodecs.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace {
std::FILE* OpenOrThrow(const std::string& path, const char* mode) {
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file) throw std::runtime_error("cannot open " + path);
    return file;
}
}  // namespace

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream flushes and closes the file at the end of this statement. A failed open
    // writes nothing and reports nothing.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteJpeg(const std::string& path, const JpegSpec& spec, const std::uint8_t* samples) {
    // This is the distance from one row to the next: width 4 in colour gives 12, so row 2 starts
    // 24 bytes in.
    const std::size_t stride = static_cast<std::size_t>(spec.width) * spec.components;
    WriteJpeg(path, spec, [&](int y) { return samples + y * stride; });
}

void WriteJpeg(const std::string& path, const JpegSpec& spec, const std::function<const std::uint8_t*(int y)>& row) {
    std::FILE* file = OpenOrThrow(path, "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The standard error manager ends the process on a fatal library error rather than returning.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(spec.width);
    info.image_height = static_cast<JDIMENSION>(spec.height);
    info.input_components = spec.components;
    // The input colour space must be set before jpeg_set_defaults, which chooses the stored colour
    // space and component tables from it.
    info.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : spec.components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    if (spec.ycck) jpeg_set_colorspace(&info, JCS_YCCK);
    // Quality, progression and sampling are set after the defaults and the colour space, because
    // setting those would reset them.
    jpeg_set_quality(&info, spec.quality, TRUE);
    if (spec.progressive) jpeg_simple_progression(&info);
    if (spec.hSampling) info.comp_info[0].h_samp_factor = spec.hSampling;
    if (spec.vSampling) info.comp_info[0].v_samp_factor = spec.vSampling;
    info.restart_interval = static_cast<unsigned>(spec.restartInterval);
    info.arith_code = spec.arithmetic ? TRUE : FALSE;
    // The zero-initialised scan covers coefficient 0 alone with no approximation bits. As a local
    // it lives until compression finishes, as the library needs.
    jpeg_scan_info dcScan{};
    if (spec.dcScanOnly) {
        dcScan.comps_in_scan = spec.components;
        for (int c = 0; c < spec.components; ++c) dcScan.component_index[c] = c;
        info.scan_info = &dcScan;
        info.num_scans = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library's row type is non-const, hence the cast. next_scanline grows by one with
        // each call, so rows are asked for top first.
        JSAMPROW samples = const_cast<JSAMPROW>(row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &samples, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

std::vector<std::uint8_t> WithRepeatedScans(std::vector<std::uint8_t> jpeg, int total) {
    // Scans are counted by their 0xFF 0xDA headers, and the last one is kept. A file of 10 scans
    // with total 12 gets two copies inserted before the two-byte end mark; one already holding
    // total or more comes back unchanged.
    std::size_t last = 0;
    int scans = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last = i, ++scans;
    // From the last scan's header to the end-of-image mark.
    const std::vector<std::uint8_t> scan(jpeg.begin() + static_cast<std::ptrdiff_t>(last), jpeg.end() - 2);
    for (; scans < total; ++scans) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
    return jpeg;
}

std::vector<std::uint8_t> WithFullColourSize(std::vector<std::uint8_t> progressive, int side) {
    // The loop finds the first 0xC2 marker whose header reaches i + 11. After the marker and its
    // length comes the precision byte, then height at i + 5 and width at i + 7, big-endian: side
    // 5000 writes 19 and 136.
    for (std::size_t i = 0; i + 11 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xC2) {
            for (std::size_t at : {i + 5, i + 7}) {
                progressive[at] = static_cast<std::uint8_t>(side >> 8);
                progressive[at + 1] = static_cast<std::uint8_t>(side);
            }
            progressive[i + 11] = 0x11;  // the first plane's sampling: the others as large
            return progressive;
        }
    throw std::runtime_error("not a progressive JPEG file");
}

PlainPicture DecodeJpegPlain(const std::string& path) {
    std::FILE* file = OpenOrThrow(path, "rb");
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The output colour space is set between reading the header and starting, so a grey file is
    // expanded to three channels as well.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    PlainPicture picture{static_cast<int>(info.output_width), static_cast<int>(info.output_height), nullptr};
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
    picture.rgb.reset(new std::uint8_t[stride * picture.height]);
    while (info.output_scanline < info.output_height) {
        // output_scanline counts the rows already read, so each call fills the next row of the
        // buffer.
        JSAMPROW row = &picture.rgb[info.output_scanline * stride];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return picture;
}

PlainPicture DecodePngPlain(const std::string& path) {
    std::FILE* file = OpenOrThrow(path, "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    PlainPicture picture{static_cast<int>(png_get_image_width(png, info)),
                         static_cast<int>(png_get_image_height(png, info)), nullptr};
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
    picture.rgb.reset(new std::uint8_t[stride * picture.height]);
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    // No transforms are requested, so rows arrive as stored and fit three bytes a pixel only for
    // an 8-bit RGB file.
    for (int y = 0; y < picture.height; ++y) rows[y] = &picture.rgb[y * stride];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return picture;
}

std::size_t PngRowBytes(const PngSpec& spec) {
    const int channels = spec.colorType == PNG_COLOR_TYPE_RGB         ? 3
                         : spec.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : spec.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
    // Bits are rounded up to whole bytes. Width 5 of 1-bit grey gives 1; width 3 of 16-bit RGB
    // gives (144 + 7) / 8 = 18. A palette picture counts one channel, its index.
    return (static_cast<std::size_t>(spec.width) * channels * spec.bitDepth + 7) / 8;
}

void WritePng(const std::string& path, const PngSpec& spec) {
    std::FILE* file = OpenOrThrow(path, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, spec.compression);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.bitDepth, spec.colorType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const auto& c : spec.palette) palette.push_back(png_color{c[0], c[1], c[2]});
    // PLTE and tRNS are written only when given.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    std::vector<png_bytep> rows(static_cast<std::size_t>(spec.height));
    // Row y starts y whole stored rows into spec.rows, which must hold height of them. The cast
    // only meets libpng's row type.
    for (int y = 0; y < spec.height; ++y) rows[y] = const_cast<png_bytep>(spec.rows + y * PngRowBytes(spec));
    png_set_rows(png, info, rows.data());
    // The identity transform sends samples out as stored, so 16-bit ones must already be
    // big-endian.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}
