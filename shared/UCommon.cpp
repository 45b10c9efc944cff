/*
 * Translates the unit and transform kinds between their enum values, the numbers kept in the
 * settings record, and the positions of the choice list; it also turns error codes into messages.
 * The transform library check asks a plug-in host for the library's marker, through a caller-given
 * waiter when there is one, and reports each failure with ShowErrorByCode.
 */
#include "UCommon.h"

#include "StandardLibrary.h"
#include "core/Checked.h"
#include "pluginhost/PluginSession.h"

// Stored numbers do not follow the enum order: utReserved is 6 and utSharp is 7. utUndefined and
// utDll both store -1, which reads back as utUndefined, never utDll.
std::int32_t UnitTypeToRegValue(TUnitType UnitType) {
    switch (UnitType) {
        case utUndefined: return -1;
        case utSankaku: return 0;
        case utSankaku2: return 1;
        case utTShikaku: return 2;
        case utThTShikaku: return 3;
        case utShikaku: return 4;
        case utNone: return 5;
        case utSharp: return 7;
        case utReserved: return 6;
        case utDll: return -1;
        case utRotateCompress: return 8;
    }
    // Reached only by a value outside the enumerators.
    RaiseRangeError();
}

TUnitType RegValueToUnitType(std::int32_t Value) {
    switch (Value) {
        case 0: return utSankaku;
        case 1: return utSankaku2;
        case 2: return utTShikaku;
        case 3: return utThTShikaku;
        case 4: return utShikaku;
        case 5: return utNone;
        case 6: return utReserved;
        case 7: return utSharp;
        case 8: return utRotateCompress;
        default: return utUndefined;
    }
}

// The list puts utSharp at 4 and utRotateCompress at 5, before utShikaku. utUndefined and utDll
// share index 0 with utSankaku, so either one comes back from the list as utSankaku.
std::int32_t UnitTypeToItemIndex(TUnitType UnitType) {
    switch (UnitType) {
        case utUndefined: return 0;
        case utSankaku: return 0;
        case utSankaku2: return 1;
        case utTShikaku: return 2;
        case utThTShikaku: return 3;
        case utShikaku: return 6;
        case utNone: return 7;
        case utSharp: return 4;
        case utReserved: return 8;
        case utDll: return 0;
        case utRotateCompress: return 5;
    }
    RaiseRangeError();
}

// Any index outside 0 to 8, such as -1, falls back to utSankaku rather than utUndefined.
TUnitType ItemIndexToUnitType(std::int32_t Index) {
    switch (Index) {
        case 0: return utSankaku;
        case 1: return utSankaku2;
        case 2: return utTShikaku;
        case 3: return utThTShikaku;
        case 4: return utSharp;
        case 5: return utRotateCompress;
        case 6: return utShikaku;
        case 7: return utNone;
        case 8: return utReserved;
        default: return utSankaku;
    }
}

std::int32_t TransTypeToRegValue(TTransType TransType) {
    switch (TransType) {
        case ttBasic: return 1;
        case ttDll: return 2;
    }
    RaiseRangeError();
}

// Every value but 2, including 0 and negatives, reads as ttBasic.
TTransType RegValueToTransType(std::int32_t Value) { return Value == 2 ? ttDll : ttBasic; }

namespace {

// A code with no text gives "", so its message starts with the colon.
const char* ErrorCodeText(std::int32_t Code) {
    switch (Code) {
        case ecCutTooLarge: return "切り出した画像が大きすぎます。";
        case ecCutTooSmall: return "切り出した画像が小さすぎます。";
        case ecCutSizeMismatch: return "切り出した画像サイズが指定された値と異なります。";
        case ecCutWidthOdd: return "切り出した画像サイズが奇数です(奇数不可)。";
        case ecSourceTooSmall: return "元の画像が小さすぎます。\n(もっと大きな画像を設定してください)";
        case ecBadTransMethod: return "変換方式が不正です。";
        case ecDllLoadFailed: return "DLLの呼び出しに失敗しました。";
        case ecDllFunctionMissing: return "関数が呼び出せませんでした。";
        case ecOutWidthTooLarge: return "変換後のX方向のサイズが大きすぎます。";
        case ecOutHeightTooLarge: return "変換後のY方向のサイズが大きすぎます。";
        case ecSourceXOutside: return "取得元のX座標の値が切り出した画像をはみ出しています。";
        case ecSourceYOutside: return "取得元のY座標の値が切り出した画像をはみ出しています。";
        case ecDllNotUsable: return "このDLLは使えません。";
        case ecBadSymmetryType: return "変換のタイプが不正です。";
        default: return "";
    }
}

}  // namespace

// For example, ecDllLoadFailed with the detail "ファイル[x]" shows the load-failure text, a colon and
// the code number, then the detail on a line of its own.
void ShowErrorByCode(std::int32_t Code, const std::string& Detail) {
    std::string message = std::string(ErrorCodeText(Code)) + ":" + std::to_string(Code);
    if (!Detail.empty()) message += "\n" + Detail;
    ShowErrorMessage(message);
}

// The host has unloaded the library and ended before any box opens.
void CheckTransformDll(const std::string& FileName, const HostWaiter& waitForHost) {
    // The lambda only records its results in these variables; the boxes open after the host has
    // ended.
    std::int32_t code = 0;
    std::string detail;
    std::int32_t answer = 0;
    const auto askHost = [&] {
        PluginSession library(FileName, PluginSession::Calls::Marker);
        if (!library.Loaded()) {
            code = ecDllLoadFailed;
            detail = "ファイル[" + FileName + "]";
        } else if (const std::string missing = library.MissingExport(); !missing.empty()) {
            code = ecDllFunctionMissing;
            detail = "関数名[" + missing + "]";
        } else {
            answer = library.Marker();
            library.Finish();
        }
    };
    // The waiter decides how askHost is run. Without a waiter, it runs here and now.
    if (waitForHost)
        waitForHost(askHost);
    else
        askHost();
    // A load failure or a missing export shows its box and then calls Abort.
    if (code != 0) {
        ShowErrorByCode(code, detail);
        Abort();
    }
    // A marker other than 1 shows the not-usable box but calls no Abort, so the caller goes on.
    if (answer != 1) ShowErrorByCode(ecDllNotUsable, "このDLLは使えません。");
}
