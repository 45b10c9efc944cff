/*
 * Tests CheckTransformDll, which loads a plug-in library, calls its LumivexaDLL marker twice and
 * unloads it. ScriptedPlugins sets how the scripted test plug-in answers or fails and records each
 * call it receives. BoxRecorder replaces the error-box presenter, so box texts are collected
 * instead of shown. The tests check which failures only show a box, which show a box and throw
 * EAbort, and which pass an exception on to the caller without a box.
 */
#include "UCommon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "PluginScript.h"
#include "TempFolder.h"
#include "core/Exceptions.h"
#include "errorbox/ErrorBox.h"

namespace {

class BoxRecorder {
public:
    BoxRecorder() {
        SetErrorBoxPresenter([this](const std::string& text) { boxes.push_back(text); });
    }
    // An empty presenter is set back when the recorder goes, since the installed lambda captures
    // this and must not be called afterwards.
    ~BoxRecorder() { SetErrorBoxPresenter({}); }
    std::vector<std::string> boxes;
};

// Every check that loads the scripted plug-in makes these calls, including both marker calls.
const std::vector<std::string> kMarkerTwice{"load", "LumivexaDLL", "LumivexaDLL", "unload"};

}  // namespace

TEST(TransformDllCheck, OnlyTheMarkersSecondAnswerCountsAndAWrongOneOnlyWarns) {
    const struct {
        const char* name;
        std::vector<std::int32_t> answers;
        bool warned;
    } cases[] = {
        {"answers 1", {1, 1}, false}, {"answers 0", {0, 0}, true}, {"answers 2", {2, 2}, true},
        {"0, then 1", {0, 1}, false}, {"1, then 0", {1, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlugins plugins({.markers = c.answers});
        BoxRecorder recorder;
        EXPECT_NO_THROW(CheckTransformDll(TestPluginPath("scripted")));
        EXPECT_EQ(plugins.Calls(), kMarkerTwice);
        const std::vector<std::string> warning{"このDLLは使えません。:13\nこのDLLは使えません。"};
        EXPECT_EQ(recorder.boxes, c.warned ? warning : std::vector<std::string>{});
    }
}

TEST(TransformDllCheck, ALibraryThatDoesNotLoadOrHasNoMarkerIsShownAndStopsTheCaller) {
    TempFolder folder;
    const std::string text = folder / "notes.so";
    std::ofstream(text) << "not a library";
    const std::string missing = folder / "missing.so";
    const struct {
        const char* name;
        std::string file;
        std::string box;
        std::vector<std::string> calls;
    } cases[] = {
        {"no such file", missing, "DLLの呼び出しに失敗しました。:7\nファイル[" + missing + "]", {}},
        {"not a library", text, "DLLの呼び出しに失敗しました。:7\nファイル[" + text + "]", {}},
        {"empty name", "", "DLLの呼び出しに失敗しました。:7\nファイル[]", {}},
        {"no marker",
         TestPluginPath("without_LumivexaDLL"),
         "関数が呼び出せませんでした。:8\n関数名[LumivexaDLL]",
         {"load", "unload"}},
        {"marker only in a dependency",
         TestPluginPath("borrowing"),
         "関数が呼び出せませんでした。:8\n関数名[LumivexaDLL]",
         {"load", "unload"}},
        // A bare name goes through the loader's own search and finds the system library.
        {"system library", "libc.so.6", "関数が呼び出せませんでした。:8\n関数名[LumivexaDLL]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlugins plugins;
        BoxRecorder recorder;
        EXPECT_THROW(CheckTransformDll(c.file), EAbort);
        EXPECT_EQ(recorder.boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(plugins.Calls(), c.calls);
    }
}

TEST(TransformDllCheck, AFailingMarkerReachesTheCallerAfterTheUnload) {
    const struct {
        const char* name;
        PluginScript::Failure failure;
        std::string message;
        std::vector<std::string> calls;
    } cases[] = {
        {"standard exception", PluginScript::Failure::Exception, "LumivexaDLL failed", {"load", "LumivexaDLL", "unload"}},
        {"any other", PluginScript::Failure::Other, "DLLの中で例外が発生しました。", {"load", "LumivexaDLL", "unload"}},
        // A fault ends the library's process, and says so.
        {"fault",
         PluginScript::Failure::Fault,
         "DLL[" + TestPluginPath("scripted") + "]が異常終了しました(シグナル SIGILL)。",
         {"load", "LumivexaDLL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlugins plugins({.failingCall = "LumivexaDLL", .failure = c.failure});
        BoxRecorder recorder;
        try {
            CheckTransformDll(TestPluginPath("scripted"));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(plugins.Calls(), c.calls);
        EXPECT_TRUE(recorder.boxes.empty());
    }

    // An exception whose type lives in the plug-in outlives the unload only as our own.
    for (const char* plugin : {"throwing", "throwing_namesake"}) {
        SCOPED_TRACE(plugin);
        try {
            CheckTransformDll(TestPluginPath(plugin));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "fault inside the plug-in");
        }
    }
}
