/*
 * Picks a reader by the file's extension. LoadPicture adds one full decode for pictures that check
 * their data on loading.
 */
#include "pictures/OpenPicture.h"

#include "core/AnsiText.h"
#include "files/FileNames.h"
#include "pictures/BmpReader.h"
#include "pictures/IconReader.h"
#include "pictures/JpegReader.h"
#include "pictures/MetafileReader.h"
#include "pictures/PictureFile.h"
#include "pictures/PngReader.h"

std::unique_ptr<Picture> OpenPicture(const std::string& path) {
    const std::string extension = AnsiLowerCase(ExtractFileExt(path));
    if (extension == ".bmp") return LoadBmpPicture(path);
    if (extension == ".jpg" || extension == ".jpeg") return LoadJpegPicture(path);
    if (extension == ".png") return LoadPngPicture(path);
    if (extension == ".ico") return LoadIconPicture(path);
    if (extension == ".wmf") return LoadWmfPicture(path);
    if (extension == ".emf") return LoadEmfPicture(path);
    // Only the extension is looked at. A name with none gets its own message, and any other
    // extension is quoted in the message.
    if (extension.empty()) RaiseBadPicture(path, "ファイル名に画像の拡張子がありません。");
    RaiseBadPicture(path, "画像ファイルの拡張子 \"" + extension + "\" には対応していません。");
}

std::unique_ptr<Picture> LoadPicture(const std::string& path) {
    std::unique_ptr<Picture> picture = OpenPicture(path);
    // A default Rect is a window of no width, so every row is decoded and checked but none reaches
    // the sink.
    if (picture->DataChecked() == DataCheck::OnLoading) picture->DecodeRows(Rect{}, [](int, const std::uint8_t*) {});
    return picture;
}
