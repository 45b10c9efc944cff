#include "UmuDll.h"

#include "pluginhost/PluginSession.h"

namespace {

std::string LimitText(std::int32_t Value, std::int32_t Limit) {
    return "設定値[" + std::to_string(Value) + "] 制限値[" + std::to_string(Limit) + "]";
}

}  // namespace

// The library runs in the plug-in host, which makes the calls in this order and stops
// where these tests stop; a fault of the library raises an exception here, which leaves
// the code recorded so far and puts what became of the library in the detail line.
void TDll::BuildMap() try {
    const std::int32_t W = UnitWidth;
    const std::int32_t H = UnitHeight;
    // The host starts while the cut's codes are laid out and shuffled: the library cannot
    // see them, and nothing is read from it before they stand.
    PluginSession library(DllFileName, PluginSession::Calls::Transform, W, H, OutWidth, OutHeight);
    BuildMapPrologue(W, H);

    auto fail = [this](std::int32_t code, std::string text) {
        ErrorCode = code;
        ErrorText = std::move(text);
        Abort();
    };
    if (!library.Loaded()) fail(ecDllLoadFailed, "ファイル[" + DllFileName + "]");
    if (const std::string missing = library.MissingExport(); !missing.empty())
        fail(ecDllFunctionMissing, "関数名[" + missing + "]");

    if (library.Marker() != 1) {
        // Only recorded: the transform goes on.
        ErrorCode = ecDllNotUsable;
        ErrorText = "このDLLは使えません。";
    }

    library.ImageSize(OutWidth, OutHeight);
    if (OutWidth > 256) fail(ecOutWidthTooLarge, LimitText(OutWidth, 256));
    if (OutWidth < 32) fail(ecOutWidthTooSmall, LimitText(OutWidth, 32));
    if (OutHeight > 256) fail(ecOutHeightTooLarge, LimitText(OutHeight, 256));
    if (OutHeight < 32) fail(ecOutHeightTooSmall, LimitText(OutHeight, 32));

    for (std::int32_t X = 0; X < OutWidth; ++X) {
        for (std::int32_t Y = 0; Y < OutHeight; ++Y) {
            std::int32_t SrcX;
            std::int32_t SrcY;
            library.Source(SrcX, SrcY);
            if (SrcX >= W) fail(ecSourceXOutside, LimitText(SrcX, W));
            if (SrcX < 0) fail(ecSourceXNegative, LimitText(SrcX, 0));
            if (SrcY >= H) fail(ecSourceYOutside, LimitText(SrcY, H));
            if (SrcY < 0) fail(ecSourceYNegative, LimitText(SrcY, 0));
            OutMap[X][Y] = UnitMap[SrcX][SrcY];
        }
    }

    Symmetry = library.Symmetry();
    if (Symmetry < 1 || Symmetry > 4) fail(ecBadSymmetryType, "変換タイプ[" + std::to_string(Symmetry) + "]");
    library.Finish();
} catch (const EPluginFailure& failure) {
    ErrorText = failure.Message();
    throw;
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
