#include "UImageShelf.h"

#include <cstdint>
#include <memory>

#include "CutLoader.h"
#include "StandardLibrary.h"
#include "core/AnsiText.h"
#include "core/Random.h"
#include "files/FileNames.h"
#include "pictures/OpenPicture.h"

TImageShelf::TImageShelf(const std::string& FolderName) {
    ListFiles(FolderName, &FFileList);
    for (auto entry = FFileList.rbegin(); entry != FFileList.rend(); ++entry)
        if (IsImageFile(*entry)) *entry = FolderName + "/" + *entry;
}

void TImageShelf::PickImageFile(std::string& FileName) {
    Randomize();
    bool Found = false;
    std::string Name;
    while (!FFileList.empty() && !Found) {
        const std::int32_t I = Random(static_cast<std::int32_t>(FFileList.size()));
        Name = FFileList[I];
        std::unique_ptr<Picture> Loaded;
        try {
            Loaded = LoadPicture(Name);
        } catch (...) {
            // Not a picture after all: forget it, so it is not drawn again. The last entry
            // takes its place rather than all behind it moving up: the next draw is again
            // even among the entries left, whatever their order.
            FFileList[I] = std::move(FFileList.back());
            FFileList.pop_back();
            continue;
        }
        // A picture that opens but cannot be turned into a bitmap is the caller's error.
        if (Loaded->DataChecked() == DataCheck::OnConversion) DecodeWithoutKeeping(*Loaded);
        Found = true;
    }
    FileName = Found ? Name : "";
}

bool TImageShelf::IsImageFile(const std::string& FileName) {
    const std::string Ext = AnsiLowerCase(ExtractFileExt(FileName));
    return Ext == ".bmp" || Ext == ".jpg" || Ext == ".jpeg" || Ext == ".png";
}
