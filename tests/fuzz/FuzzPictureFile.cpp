#include "FuzzPictureFile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/Exceptions.h"
#include "pictures/OpenPicture.h"

namespace {
// Larger pictures are only opened: decoding millions of pixels per input would slow the
// search down without reaching other code.
constexpr long long kMostConvertedPixels = 1 << 22;
}  // namespace

int FuzzPictureFile(const std::uint8_t* data, std::size_t size, std::initializer_list<const char*> extensions) {
    static const std::string stem =
        (std::filesystem::temp_directory_path() / ("mosv-fuzz-" + std::to_string(getpid()))).string();
    for (const char* extension : extensions) {
        const std::string path = stem + extension;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return 0;
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        try {
            const auto picture = LoadPicture(path);
            if (static_cast<long long>(picture->Width()) * picture->Height() <= kMostConvertedPixels) {
                picture->DecodeRows([](int, const std::uint8_t*) {});
                // A window, as the generator keeps its cut's.
                const int width = picture->Width(), height = picture->Height();
                picture->DecodeRows(Rect{width / 4, height / 3, width / 2 + 1, height / 2 + 1},
                                    [](int, const std::uint8_t*) {});
                picture->ToBitmap();
            }
        } catch (const Exception&) {
        }
        std::remove(path.c_str());
    }
    return 0;
}
