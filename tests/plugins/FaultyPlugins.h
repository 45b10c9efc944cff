#pragma once

#include <string>
#include <vector>

#include "PluginMarks.h"

// The faulty test plug-ins (FaultyPlugin.c), each with one way a plug-in's code can fail
// the program that runs it. Every one must end as an exception raised inside the library.
struct FaultyPlugin {
    const char* plugin;       ///< its name for TestPluginPath
    bool markerMeetsIt;       ///< the settings program's marker check runs into the fault too
    bool markerAnswersZero;   ///< the marker has answered 0 before the fault: code 13 stays
    bool endless;             ///< it never answers: only the time limit ends it
    /// What the programs say became of it, after "DLL[<its file>]"; null where that depends
    /// on the build (a build that checks memory finds a heap fault itself and exits).
    const char* told;
};

inline constexpr char kEndedBySegv[] = "が異常終了しました(シグナル SIGSEGV)。";
inline constexpr char kNoAnswer[] = "が30秒以内に応答しませんでした。";

inline constexpr FaultyPlugin kFaultyPlugins[] = {
    {"faulty_marker", true, false, false, kEndedBySegv},
    {"faulty_size", false, true, false, kEndedBySegv},
    {"faulty_method", false, false, false, kEndedBySegv},
    {"faulty_symmetry", false, true, false, kEndedBySegv},
    {"faulty_load", true, false, false, kEndedBySegv},
    {"faulty_unload", true, false, false, kEndedBySegv},
    {"faulty_stack", true, false, false, kEndedBySegv},
    {"faulty_abort", true, false, false, "が異常終了しました(シグナル SIGABRT)。"},
    {"faulty_exit", true, false, false, "がプロセスを終了しました(終了コード 3)。"},
    {"faulty_heap", true, false, false, nullptr},
    {"faulty_thread", false, false, false, kEndedBySegv},
    {"faulty_late_thread", true, false, false, kEndedBySegv},
    {"faulty_loop", true, false, true, kNoAnswer},
    {"faulty_garble", true, false, false, "の応答が不正です。"},
    {"faulty_join_group", true, false, true, kNoAnswer},
    {"faulty_leave_group", true, false, true, kNoAnswer},
    {"faulty_leave_session", true, false, true, kNoAnswer},
    {"faulty_orphan", true, false, false, kEndedBySegv},
};

// More of FaultyPlugin.c, for the run's lifetime: "faulty_deaf" ignores SIGTERM and waits
// for ever beside a grandchild in a session of its own; "faulty_stray_segv",
// "faulty_stray_abort" and "faulty_stray_quick_exit" leave such a grandchild and then end
// their process; "faulty_stray_refused" leaves it, answers a table width that the programs
// refuse and is slow to unload. Three answer well and so are no fault to the programs:
// "faulty_stray" leaves the grandchild behind, "faulty_sibling" a process started as its
// own sibling in a session of its own, and "faulty_stdout" writes to standard output.

/// Where the plug-ins that start processes note them (PluginMarks.h).
inline constexpr char kPluginMarksVariable[] = MOSV_PLUGIN_MARKS_VARIABLE;

/// The time limit, in milliseconds, that tests set for the endless plug-ins.
inline constexpr char kShortTimeLimit[] = "1000";

/// A library that the programs must survive: one of kFaultyPlugins, or a pipe named as the
/// library (plugin null), which must give code 7 without being opened.
struct FaultyLibrary {
    std::string name, path;
    const FaultyPlugin* plugin;
};

/// Every faulty plug-in, then a pipe made at `pipe`.
std::vector<FaultyLibrary> FaultyLibraries(const std::string& pipe);

/// Whether `line`, a detail line or an exception's message, says what became of `plugin`,
/// one of kFaultyPlugins at `path`: it names the file and, where the build does not decide
/// it, tells the right end.
bool TellsFailure(const std::string& line, const FaultyPlugin& plugin, const std::string& path);
