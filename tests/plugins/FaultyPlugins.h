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
};

inline constexpr FaultyPlugin kFaultyPlugins[] = {
    {"faulty_marker", true, false, false},
    {"faulty_size", false, true, false},
    {"faulty_method", false, false, false},
    {"faulty_symmetry", false, true, false},
    {"faulty_load", true, false, false},
    {"faulty_unload", true, false, false},
    {"faulty_stack", true, false, false},
    {"faulty_abort", true, false, false},
    {"faulty_exit", true, false, false},
    {"faulty_heap", true, false, false},
    {"faulty_thread", false, false, false},
    {"faulty_late_thread", true, false, false},
    {"faulty_loop", true, false, true},
    {"faulty_garble", true, false, false},
    {"faulty_join_group", true, false, true},
    {"faulty_leave_group", true, false, true},
    {"faulty_leave_session", true, false, true},
    {"faulty_orphan", true, false, false},
};

// Two more of FaultyPlugin.c answer well and so are no fault to the programs:
// "faulty_stray" leaves a grandchild in a session of its own behind, "faulty_stdout" writes
// to standard output.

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
