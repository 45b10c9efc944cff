#include "UmuDll.h"

#include "DynamicLibrary.h"
#include "MosvPlugin.h"

namespace {

std::string LimitText(std::int32_t Value, std::int32_t Limit) {
    return "設定値[" + std::to_string(Value) + "] 制限値[" + std::to_string(Limit) + "]";
}

/// The library's export `name`; a missing one is recorded with its name and stops.
template <typename Function>
Function* RequireExport(TMakeUnit& unit, const DynamicLibrary& library, const char* name) {
    Function* function = library.Lookup<Function>(name);
    if (!function) {
        unit.ErrorCode = ecDllFunctionMissing;
        unit.ErrorText = std::string("関数名[") + name + "]";
        Abort();
    }
    return function;
}

}  // namespace

void TDll::BuildMap() {
    const std::int32_t W = UnitWidth;
    const std::int32_t H = UnitHeight;
    BuildMapPrologue(W, H);

    const DynamicLibrary library(DllFileName);
    if (!library.IsLoaded()) {
        ErrorCode = ecDllLoadFailed;
        ErrorText = "ファイル[" + DllFileName + "]";
        Abort();
    }
    const auto marker = RequireExport<decltype(LumivexaDLL)>(*this, library, "LumivexaDLL");
    const auto imageSize = RequireExport<decltype(MakeImageSize)>(*this, library, "MakeImageSize");
    const auto transMethod = RequireExport<decltype(MakeTransMethod)>(*this, library, "MakeTransMethod");
    const auto symmetryType = RequireExport<decltype(SymmetryType)>(*this, library, "SymmetryType");

    // Our own tests raise EAbort with the code recorded; anything the library raises, and a
    // fault of its code, leave it as our own exception, before the library is unloaded.
    auto fail = [this](std::int32_t code, std::string text) {
        ErrorCode = code;
        ErrorText = std::move(text);
        Abort();
    };
    library.Run([&] {
        marker();
        if (marker() != 1) {
            // Only recorded: the transform goes on.
            ErrorCode = ecDllNotUsable;
            ErrorText = "このDLLは使えません。";
        }

        imageSize(W, H, &OutWidth, &OutHeight);
        if (OutWidth > 256) fail(ecOutWidthTooLarge, LimitText(OutWidth, 256));
        if (OutWidth < 32) fail(ecOutWidthTooSmall, LimitText(OutWidth, 32));
        if (OutHeight > 256) fail(ecOutHeightTooLarge, LimitText(OutHeight, 256));
        if (OutHeight < 32) fail(ecOutHeightTooSmall, LimitText(OutHeight, 32));

        // Copies: the library has had the fields' addresses, so the loop could not keep them
        // in registers across its calls.
        const std::int32_t TW = OutWidth;
        const std::int32_t TH = OutHeight;
        // Not reset between cells: a library that sets nothing repeats the previous source.
        std::int32_t SrcX = 0;
        std::int32_t SrcY = 0;
        for (std::int32_t X = 0; X < TW; ++X) {
            for (std::int32_t Y = 0; Y < TH; ++Y) {
                transMethod(TW, TH, X, Y, &SrcX, &SrcY);
                if (SrcX >= W) fail(ecSourceXOutside, LimitText(SrcX, W));
                if (SrcX < 0) fail(ecSourceXNegative, LimitText(SrcX, 0));
                if (SrcY >= H) fail(ecSourceYOutside, LimitText(SrcY, H));
                if (SrcY < 0) fail(ecSourceYNegative, LimitText(SrcY, 0));
                OutMap[X][Y] = UnitMap[SrcX][SrcY];
            }
        }

        Symmetry = symmetryType();
        if (Symmetry < 1 || Symmetry > 4) fail(ecBadSymmetryType, "変換タイプ[" + std::to_string(Symmetry) + "]");
    });
}

void TDll::Render() {
    const bool columns = Symmetry == 2 || Symmetry == 4;
    const bool rows = Symmetry == 3 || Symmetry == 4;
    if (!columns && !rows && Symmetry != 1) RaiseRangeError();
    const std::int32_t mirroredWidth = CheckedSub(CheckedMul(OutWidth, 2), 2);
    const std::int32_t mirroredHeight = CheckedSub(CheckedMul(OutHeight, 2), 2);
    RenderTile({columns ? mirroredWidth : OutWidth, rows ? mirroredHeight : OutHeight, OutWidth, OutHeight,
                columns ? OutWidth - 1 : 0, OutHeight, rows ? OutHeight - 1 : 0});
}
