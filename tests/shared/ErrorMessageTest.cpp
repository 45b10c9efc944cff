/*
 * Checks the text ShowErrorByCode hands to the error-box presenter: the code's message, a colon
 * and the number, then the detail on a new line when one is given. Codes without a message,
 * including 0 and negative ones, show only the colon and the number.
 */
#include "UCommon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errorbox/ErrorBox.h"

TEST(ErrorMessage, ShowErrorByCodeShowsTextColonNumberAndDetailLine) {
    const struct {
        std::int32_t code;
        const char* detail;
        const char* shown;
    } cases[] = {
        {ecCutTooLarge, "", "切り出した画像が大きすぎます。:1"},
        {ecCutWidthOdd, "", "切り出した画像サイズが奇数です(奇数不可)。:4"},
        {ecSourceTooSmall, "", "元の画像が小さすぎます。\n(もっと大きな画像を設定してください):5"},
        {ecDllNotUsable, "このDLLは使えません。", "このDLLは使えません。:13\nこのDLLは使えません。"},
        {ecBadSymmetryType, "", "変換のタイプが不正です。:14"},
        {ecOutWidthTooSmall, "/plugins/a.so", ":15\n/plugins/a.so"},
        {ecSourceYNegative, "", ":18"},
        {0, "", ":0"},
        {-3, "", ":-3"},
        {ecDllLoadFailed, "line one\nline two\n", "DLLの呼び出しに失敗しました。:7\nline one\nline two\n"},
    };
    std::vector<std::string> shown;
    // Collects the texts in call order, so shown[i] matches cases[i].
    SetErrorBoxPresenter([&](const std::string& text) { shown.push_back(text); });
    for (const auto& c : cases) ShowErrorByCode(c.code, c.detail);
    // Reset before the vector goes out of scope, so later boxes cannot write into it.
    SetErrorBoxPresenter({});

    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], cases[i].shown) << "code " << cases[i].code;
}
