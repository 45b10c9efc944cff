// The wallpaper generator: one straight run from the stored settings to a new desktop
// wallpaper. The only thing a user may see is one error box; the exit code is always 0.

#include <csignal>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "Bmplib.h"
#include "CutLoader.h"
#include "CutSize.h"
#include "EffectLib.h"
#include "OutputPath.h"
#include "StandardLibrary.h"
#include "TransformFactory.h"
#include "UCommon.h"
#include "UImageShelf.h"
#include "UMakeUnit.h"
#include "URegistry.h"
#include "core/Bitmap.h"
#include "core/Exceptions.h"
#include "core/Random.h"
#include "files/ProgramFile.h"
#include "pictures/BmpWriter.h"
#include "pictures/OpenPicture.h"

namespace {

/// Moves the piece's luma by Amount toward white (above 0) or black (below 0).
void ChangeBrightness(Bitmap& Bitmap, double Amount) {
    if (Amount == 0) return;
    TImageEffect effect;
    effect.SetBitmap(Bitmap);
    effect.AdjustBrightness(Amount);
    Bitmap = effect.GetBitmap();
}

std::string SizeText(std::int32_t Width, std::int32_t Height) {
    return std::to_string(Width) + " × " + std::to_string(Height);
}

void Run(int argc, char** argv) {
    std::string ImageFile;
    std::string OutFile;
    TUnitType UnitKind;
    std::int32_t BaseSize, XY, Rotate;
    bool Shuffle, ShadeOff, Brightness;
    std::string DllFileName;
    {
        auto Reg = std::make_unique<TMosvReg>();
        if (Reg->ImageSource == isFolder) {
            TImageShelf shelf(Reg->ImageFolderName);
            shelf.PickImageFile(ImageFile);
        } else {
            ImageFile = Reg->BmpFileName;
        }
        OutFile = Reg->OutBmpFileName;
        // The run's own arithmetic is plain 32-bit arithmetic that wraps.
        BaseSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(Reg->Size) * 4u);
        XY = Reg->XY;
        Shuffle = Reg->Shuffle;
        UnitKind = Reg->TransType == ttBasic ? Reg->UnitType : utDll;
        DllFileName = Reg->DllFileName;
        Rotate = Reg->Rotate;
        ShadeOff = Reg->ShadeOff;
        Brightness = Reg->Brightness;
        TMosvReg::Free(Reg);
    }
    if (argc > 1) ImageFile = argv[1];
    if (ImageFile.empty()) throw EInOutError("画像ファイルが指定されていません。");

    const TPoint Cut = CutSize(UnitKind, BaseSize, XY);

    // The picture is decoded row by row and only the piece is kept (blurred as part of
    // the whole picture when asked), so the position is drawn as soon as the size is
    // known. Damaged data is still reported before the transform's size tests.
    std::unique_ptr<Picture> SrcPicture = OpenPicture(ImageFile);
    const std::int32_t SrcWidth = SrcPicture->Width();
    const std::int32_t SrcHeight = SrcPicture->Height();
    // A cut side may be any 32-bit value (a stored Size of 536870912 wraps BaseSize to
    // the lowest one), so the ranges are formed in 64 bits.
    const std::int64_t RangeX = std::int64_t{SrcWidth} - Cut.X;
    const std::int64_t RangeY = std::int64_t{SrcHeight} - Cut.Y;
    // A side of 0 or less (a stored size below 1) fails the transform's size tests.
    const bool CutFits = Cut.X > 0 && Cut.Y > 0 && RangeX >= 0 && RangeY >= 0;
    Bitmap CutBmp;
    if (CutFits) {
        Randomize();
        const std::int32_t CutX = Random(static_cast<std::int32_t>(RangeX));
        const std::int32_t CutY = Random(static_cast<std::int32_t>(RangeY));
        CutBmp = LoadCut(*SrcPicture, Rect{CutX, CutY, CutX + Cut.X, CutY + Cut.Y}, ShadeOff);
    } else {
        DecodeWithoutKeeping(*SrcPicture);
    }
    SrcPicture.reset();

    std::unique_ptr<TMakeUnit> Transform = CreateTransform(UnitKind, Rotate, DllFileName);
    if ((XY < -5 || XY > 5) && (Cut.X <= 0 || Cut.Y <= 0)) {
        // An aspect setting that the settings window never stores leaves no cut to make;
        // the rectangle kinds would accept one side of 32 and more, so it is refused here,
        // where their size tests stand.
        ShowErrorByCode(ecCutTooSmall, "XY = " + std::to_string(XY) + ": 切り出しサイズ " + SizeText(Cut.X, Cut.Y));
        return;
    }
    if (!Transform->Prepare(Cut, Shuffle)) {
        ShowErrorByCode(Transform->ErrorCode, Transform->ErrorText);
        return;
    }
    if (!CutFits) {
        ShowErrorByCode(ecSourceTooSmall,
                        "元の画像 " + SizeText(SrcWidth, SrcHeight) + " / 切り出しサイズ " + SizeText(Cut.X, Cut.Y));
        return;
    }
    if (Brightness) ChangeBrightness(CutBmp, Random() * 0.5 - 0.25);
    if (!Transform->Execute(CutBmp)) {
        ShowErrorByCode(Transform->ErrorCode, Transform->ErrorText);
        return;
    }
    OutFile = CompleteOutputPath(OutFile, ProgramFile());
    SaveBitmapFile(Transform->ResultBitmap, OutFile);
    SetWallpaper(OutFile, wsTiled);
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display the box is written to standard error; a reader that has gone away
    // must not end the run with a signal instead of exit code 0.
    std::signal(SIGPIPE, SIG_IGN);
    // Left ignored by whoever started the program, the kernel would reap the programs it
    // starts unseen: no wait for them would work, and the numbers it ends would no longer
    // be its own.
    std::signal(SIGCHLD, SIG_DFL);
    try {
        Run(argc, argv);
    } catch (const std::exception& e) {
        // Beyond the system's own exceptions this also catches running out of memory,
        // so that every way out still shows a box and ends normally.
        ShowErrorMessage(e.what());
    }
    return 0;
}
