#pragma once

// What passes between our programs and the plug-in host, the small program that alone
// runs a plug-in library's code (see PluginSession.h). The host is started as
//   mosv_pluginhost <caller> marker <library>
//   mosv_pluginhost <caller> transform <library> <W> <H> <OutWidth> <OutHeight>
// <caller> being the process number of the program that starts it, with which it ends,
// and writes its answers on descriptor 3 as one stream of native 32-bit integers: each
// record is a tag and the tag's values, in the order the calls are made. Once the process
// that ran the library has ended, and everything it started with it, the host reports how
// it ended on descriptor 4, which no code of the library can reach.

#include <cstdint>

/// The host's file name, looked up in the folder of the running program.
inline constexpr char kPluginHostProgram[] = "mosv_pluginhost";

/// The descriptor the host writes its answers to.
inline constexpr int kPluginAnswerDescriptor = 3;
/// The descriptor the host writes its report to: a PluginEnd and its value.
inline constexpr int kPluginReportDescriptor = 4;

/// How the process that ran the library ended.
enum PluginEnd : std::int32_t {
    peExited = 1,      ///< it ended with an exit status: the status follows
    peSignalled = 2,   ///< a signal ended it: the signal's number follows
    peNotStarted = 3,  ///< no process could be started for the library: the error number follows
};

enum PluginRecord : std::int32_t {
    prLoaded = 0x4C4F4144,     ///< 1 when the library loaded, else 0; the end follows at once
    prExports = 0x45585054,    ///< 0, or 1 + the index of the first missing export in kPluginExports
    prMarker = 0x4D41524B,     ///< the marker's second answer
    prImageSize = 0x53495A45,  ///< OutWidth, OutHeight
    prSources = 0x53524353,    ///< a count n, then n pairs SrcX, SrcY for the next n cells
    prSymmetry = 0x53594D54,   ///< SymmetryType's answer
    prException = 0x45584350,  ///< the library raised an exception: a length (-1 when it had no
                               ///< message), then that many bytes of its message; the end follows
    prEnd = 0x454E4421,        ///< the library has been unloaded: nothing follows
};

/// The four exports in the order they are looked up; the marker check looks up the first.
inline constexpr const char* kPluginExports[] = {"LumivexaDLL", "MakeImageSize", "MakeTransMethod", "SymmetryType"};

/// The longest exception message the host passes on.
inline constexpr std::int32_t kPluginMessageLimit = 4096;

// The answers that end the calls early: the host stops calling where the transform stops
// testing, so the library sees the same calls as when the transform stops.

/// A side of the table lies in 32..256.
constexpr bool TableSideFits(std::int32_t side) { return side >= 32 && side <= 256; }
/// A source coordinate lies inside the cut's side.
constexpr bool SourceFits(std::int32_t source, std::int32_t side) { return source >= 0 && source < side; }
