/*
 * Drives the plug-in transform TDll through scripted test libraries whose exports answer as a
 * PluginScript tells them, while ScriptedPlugins records every call they receive. Each test points
 * a unit at a named test library, runs Prepare and sometimes Execute. It then checks the unit's
 * error code and text, its maps or tile, and the call list, whose last entry shows whether the
 * library was unloaded. The cases cover call order, the range tests on each answer, the symmetry
 * that shapes the tile, missing exports and failures inside the library.
 */
#include "UmuDll.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CodedCut.h"
#include "PluginScript.h"

namespace {

using Int = std::int32_t;

std::unique_ptr<TDll> PluginUnit(const std::string& plugin) {
    auto unit = std::make_unique<TDll>();
    unit->DllFileName = TestPluginPath(plugin);
    return unit;
}

// Sets only the table size that MakeImageSize reports and the symmetry; the cell answers keep the
// script's defaults.
PluginScript TableOf(Int outWidth, Int outHeight, Int symmetry) {
    PluginScript script;
    script.size = {{outWidth, outHeight}};
    script.symmetry = symmetry;
    return script;
}

/// A script whose answer at one cell is (srcX, srcY); every other cell shows itself.
PluginScript AnswerAt(Int cellX, Int cellY, Int srcX, Int srcY) {
    PluginScript script;
    script.cell = PluginScript::Cell{cellX, cellY, srcX, srcY};
    return script;
}

}  // namespace

TEST(Dll, SymmetryMirrorsTheTableIntoTheTile) {
    // Symmetry 1 keeps the table as the tile, 2 mirrors it to 2W - 2 columns, 3 to 2H - 2 rows and
    // 4 does both: a 64 x 40 table with symmetry 4 gives 126 x 78.
    const struct {
        Int cut, outWidth, outHeight, symmetry, tileWidth, tileHeight;
    } cases[] = {
        {64, 64, 40, 1, 64, 40},  {64, 64, 40, 2, 126, 40},     {64, 64, 40, 3, 64, 78},
        {64, 64, 40, 4, 126, 78}, {256, 256, 256, 4, 510, 510}, {256, 32, 256, 3, 32, 510},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("symmetry " + std::to_string(c.symmetry) + ", table " + std::to_string(c.outWidth) + "x" +
                     std::to_string(c.outHeight));
        ScriptedPlugins plugins(TableOf(c.outWidth, c.outHeight, c.symmetry));
        auto unit = PluginUnit("scripted");
        ASSERT_TRUE(unit->Prepare({c.cut, c.cut}, false));
        EXPECT_EQ(unit->ErrorCode, 0);
        // Prepare has already unloaded the library, so Execute works from the maps alone.
        EXPECT_EQ(plugins.Calls().back(), "unload");
        ASSERT_TRUE(unit->Execute(CodedCut(c.cut, c.cut)));
        const Bitmap& tile = unit->ResultBitmap;
        ASSERT_EQ(tile.Width(), c.tileWidth);
        ASSERT_EQ(tile.Height(), c.tileHeight);
        // The table, upright: the cut's bottom rows, table row 0 in pixel row outHeight - 1.
        for (Int row = 0; row < c.outHeight; ++row)
            for (Int column = 0; column < c.outWidth; ++column)
                ASSERT_EQ(ShownCode(tile, column, row), Code(column, c.outHeight - 1 - row)) << column << "," << row;
        // Past the table, a pixel equals its mirror: with tile width 126 and table width 64,
        // column 64 copies column 62 and column 125 copies column 1.
        for (Int row = 0; row < c.tileHeight; ++row)
            for (Int column = 0; column < c.tileWidth; ++column) {
                const Int fromColumn = column < c.outWidth ? column : c.tileWidth - column;
                const Int fromRow = row < c.outHeight ? row : c.tileHeight - row;
                ASSERT_EQ(ShownCode(tile, column, row), ShownCode(tile, fromColumn, fromRow)) << column << "," << row;
            }
    }
}

TEST(Dll, CallsTheLibraryInOrderAndUnloadsIt) {
    ScriptedPlugins plugins;
    auto unit = PluginUnit("scripted");
    ASSERT_TRUE(unit->Prepare({32, 32}, false));
    // The marker is asked twice and the size once before any cell, then one MakeTransMethod per
    // cell with x outer and y inner, and SymmetryType last.
    std::vector<std::string> expected{"load", "LumivexaDLL", "LumivexaDLL", "MakeImageSize(32,32)"};
    for (Int x = 0; x < 32; ++x)
        for (Int y = 0; y < 32; ++y) expected.push_back(PluginCall("MakeTransMethod", {32, 32, x, y}));
    expected.push_back("SymmetryType");
    expected.push_back("unload");
    EXPECT_EQ(plugins.Calls(), expected);
}

TEST(Dll, EveryAnswerOutOfRangeStopsWithItsCodeAndUnloads) {
    const Int bad = 32;  // on a 32 x 32 cut, the first source outside it
    // The table size must lie in 32 to 256 and a source in 0 up to the cut side; the text gives
    // the value and the bound it broke, e.g. width 31 against 32. The cases with two wrong values
    // show width judged before height and x before y.
    const struct {
        const char* name;
        const char* plugin;
        PluginScript script;
        Int code;
        std::string text;
        std::string lastCall;  // the last call before the unload
    } cases[] = {
        {"width 300", "scripted", TableOf(300, 10, 4), ecOutWidthTooLarge, "設定値[300] 制限値[256]",
         "MakeImageSize(32,32)"},
        {"width 31", "scripted", TableOf(31, 31, 4), ecOutWidthTooSmall, "設定値[31] 制限値[32]",
         "MakeImageSize(32,32)"},
        {"height 257", "scripted", TableOf(64, 257, 4), ecOutHeightTooLarge, "設定値[257] 制限値[256]",
         "MakeImageSize(32,32)"},
        {"height 31", "scripted", TableOf(64, 31, 4), ecOutHeightTooSmall, "設定値[31] 制限値[32]",
         "MakeImageSize(32,32)"},
        {"lowest width", "scripted", TableOf(INT_MIN, 64, 4), ecOutWidthTooSmall, "設定値[-2147483648] 制限値[32]",
         "MakeImageSize(32,32)"},
        {"no size set", "scripted", {.sizeUnset = true}, ecOutWidthTooSmall, "設定値[0] 制限値[32]",
         "MakeImageSize(32,32)"},
        {"x 32", "scripted", AnswerAt(3, 5, bad, 0), ecSourceXOutside, "設定値[32] 制限値[32]",
         PluginCall("MakeTransMethod", {32, 32, 3, 5})},
        {"x -1", "scripted", AnswerAt(0, 0, -1, 0), ecSourceXNegative, "設定値[-1] 制限値[0]",
         PluginCall("MakeTransMethod", {32, 32, 0, 0})},
        {"y 32", "scripted", AnswerAt(31, 31, 0, bad), ecSourceYOutside, "設定値[32] 制限値[32]",
         PluginCall("MakeTransMethod", {32, 32, 31, 31})},
        {"y -1", "scripted", AnswerAt(7, 0, 0, -1), ecSourceYNegative, "設定値[-1] 制限値[0]",
         PluginCall("MakeTransMethod", {32, 32, 7, 0})},
        {"x 40 and y -5", "scripted", AnswerAt(0, 1, 40, -5), ecSourceXOutside, "設定値[40] 制限値[32]",
         PluginCall("MakeTransMethod", {32, 32, 0, 1})},
        {"highest y", "scripted", AnswerAt(0, 1, 0, INT_MAX), ecSourceYOutside, "設定値[2147483647] 制限値[32]",
         PluginCall("MakeTransMethod", {32, 32, 0, 1})},
        {"symmetry 0", "scripted", TableOf(32, 32, 0), ecBadSymmetryType, "変換タイプ[0]", "SymmetryType"},
        {"symmetry 5", "scripted", TableOf(32, 32, 5), ecBadSymmetryType, "変換タイプ[5]", "SymmetryType"},
        {"symmetry -1", "scripted", TableOf(32, 32, -1), ecBadSymmetryType, "変換タイプ[-1]", "SymmetryType"},
        {"no marker", "without_LumivexaDLL", {}, ecDllFunctionMissing, "関数名[LumivexaDLL]", "load"},
        {"marker only in a dependency", "borrowing", {}, ecDllFunctionMissing, "関数名[LumivexaDLL]", "load"},
        {"no size", "without_MakeImageSize", {}, ecDllFunctionMissing, "関数名[MakeImageSize]", "load"},
        {"no method", "without_MakeTransMethod", {}, ecDllFunctionMissing, "関数名[MakeTransMethod]", "load"},
        {"no symmetry", "without_SymmetryType", {}, ecDllFunctionMissing, "関数名[SymmetryType]", "load"},
    };
    // A missing export fails right after loading, before the marker is asked, and an export that
    // only a dependency provides counts as missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlugins plugins(c.script);
        auto unit = PluginUnit(c.plugin);
        EXPECT_FALSE(unit->Prepare({32, 32}, false));
        EXPECT_EQ(unit->ErrorCode, c.code);
        EXPECT_EQ(unit->ErrorText, c.text);
        const auto& calls = plugins.Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.back(), "unload");
        // The call before the unload is the one whose answer failed, so a bad cell answer stops
        // the asking at once, while symmetry, judged after every cell, fails at SymmetryType.
        EXPECT_EQ(calls[calls.size() - 2], c.lastCall);
    }
}

TEST(Dll, SourcesAreTestedAgainstTheirOwnSideOfTheCut) {
    const struct {
        Int srcX, srcY, code;
        std::string text;
    } cases[] = {
        {31, 39, 0, ""},
        {32, 0, ecSourceXOutside, "設定値[32] 制限値[32]"},
        {0, 40, ecSourceYOutside, "設定値[40] 制限値[40]"},
    };
    // On a 32 x 40 cut, x must stay below 32 and y below 40: (31, 39) passes, while 32 fails for x
    // and 40 for y.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcX) + "," + std::to_string(c.srcY));
        ScriptedPlugins plugins(AnswerAt(0, 0, c.srcX, c.srcY));
        auto unit = PluginUnit("scripted");
        EXPECT_EQ(unit->Prepare({32, 40}, false), c.code == 0);
        EXPECT_EQ(unit->ErrorCode, c.code);
        EXPECT_EQ(unit->ErrorText, c.text);
    }
}

TEST(Dll, ALibraryThatDoesNotLoadIsNamed) {
    // A missing file and an empty name both fail to load, and the text names the file as it was
    // given.
    for (const std::string& file : {TestPluginPath("no-such-plugin"), std::string()}) {
        auto unit = std::make_unique<TDll>();
        unit->DllFileName = file;
        EXPECT_FALSE(unit->Prepare({32, 32}, true));
        EXPECT_EQ(unit->ErrorCode, ecDllLoadFailed);
        EXPECT_EQ(unit->ErrorText, "ファイル[" + file + "]");
        // The cut was shuffled before the library was looked for.
        bool identity = true;
        for (Int x = 0; x < 32; ++x)
            for (Int y = 0; y < 32; ++y) identity = identity && unit->UnitMap[x][y] == Code(x, y);
        EXPECT_FALSE(identity);
    }
}

TEST(Dll, AWrongMarkerIsRecordedUntilALaterFailureReplacesIt) {
    {
        // A marker answer of 0 does not stop the work: Prepare and Execute succeed and only the
        // code and text are recorded, while the default script's tile is still 62 wide.
        ScriptedPlugins plugins({.markers = {0}});
        auto unit = PluginUnit("scripted");
        EXPECT_TRUE(unit->Prepare({32, 32}, false));
        EXPECT_TRUE(unit->Execute(CodedCut(32, 32)));
        EXPECT_EQ(unit->ErrorCode, ecDllNotUsable);
        EXPECT_EQ(unit->ErrorText, "このDLLは使えません。");
        EXPECT_EQ(unit->ResultBitmap.Width(), 62);
    }
    {
        // A later symmetry failure overwrites the marker's code and text, and Prepare then fails.
        PluginScript script = TableOf(32, 32, 7);
        script.markers = {2};
        ScriptedPlugins plugins(script);
        auto unit = PluginUnit("scripted");
        EXPECT_FALSE(unit->Prepare({32, 32}, false));
        EXPECT_EQ(unit->ErrorCode, ecBadSymmetryType);
        EXPECT_EQ(unit->ErrorText, "変換タイプ[7]");
    }
    // A failure inside the library, an exception or a fault of its code, records nothing of
    // its own. An exception still lets the library be unloaded; a fault ends the host.
    for (const auto failure : {PluginScript::Failure::Exception, PluginScript::Failure::Fault}) {
        const bool fault = failure == PluginScript::Failure::Fault;
        SCOPED_TRACE(fault ? "fault" : "exception");
        ScriptedPlugins plugins({.markers = {0}, .failingCall = "MakeTransMethod", .failure = failure});
        auto unit = PluginUnit("scripted");
        EXPECT_FALSE(unit->Prepare({32, 32}, false));
        EXPECT_EQ(unit->ErrorCode, ecDllNotUsable);
        // After an exception the library is still unloaded; after a fault the host ends at the
        // call for cell (0, 0), so no unload is recorded.
        EXPECT_EQ(plugins.Calls().back(), fault ? PluginCall("MakeTransMethod", {32, 32, 0, 0}) : "unload");
    }
    // Its exception's type lives in the library, which is gone before Prepare returns.
    for (const char* plugin : {"throwing", "throwing_namesake"}) {
        SCOPED_TRACE(plugin);
        auto unit = PluginUnit(plugin);
        EXPECT_FALSE(unit->Prepare({32, 32}, false));
        // Prepare returns false without throwing, and ErrorCode stays 0.
        EXPECT_EQ(unit->ErrorCode, 0);
    }
}

TEST(Dll, UnsetSourcesRepeatThePreviousCellAndComeFromTheShuffledCut) {
    // Cells are asked with x outer, so all of column 0 comes before cell (1, 0) and repeats the
    // starting source (0, 0); every later cell repeats (5, 7), and both are read through the
    // shuffled UnitMap.
    ScriptedPlugins plugins({.cell = PluginScript::Cell{1, 0, 5, 7}, .othersUnset = true});
    auto unit = PluginUnit("scripted");
    ASSERT_TRUE(unit->Prepare({32, 40}, true));
    for (Int x = 0; x < 32; ++x)
        for (Int y = 0; y < 40; ++y)
            ASSERT_EQ(unit->OutMap[x][y], x == 0 ? unit->UnitMap[0][0] : unit->UnitMap[5][7]) << x << "," << y;
}
