#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"

/// What the scripted test plug-ins answer. They run in the plug-in host, another process,
/// so the script is plain data that they read when they are loaded. The default is a
/// well-behaved plug-in: marker 1, a table of the cut's size, each cell showing the same
/// cut pixel, symmetry 4.
struct PluginScript {
    /// The marker's answers in turn; the last one repeats.
    std::vector<std::int32_t> markers{1};
    /// MakeImageSize's answer; none: the cut's size.
    std::optional<std::pair<std::int32_t, std::int32_t>> size{};
    /// MakeImageSize sets neither integer.
    bool sizeUnset = false;
    /// One cell's answer, (X, Y) -> (SrcX, SrcY).
    struct Cell {
        std::int32_t X, Y, SrcX, SrcY;
    };
    std::optional<Cell> cell{};
    /// Every other cell sets nothing, instead of showing the cut pixel at the cell.
    bool othersUnset = false;
    std::int32_t symmetry = 4;
    /// A call that fails instead of answering: "LumivexaDLL", "MakeImageSize",
    /// "MakeTransMethod" or "SymmetryType"; "" for none.
    std::string failingCall{};
    enum class Failure {
        Exception,  ///< raises std::runtime_error with the text "<call> failed"
        Other,      ///< raises an int
        Fault,      ///< an invalid instruction
    };
    Failure failure = Failure::Exception;
};

/// Installs a script for the scripted plug-ins that the plug-in host loads while it lives,
/// and collects what they see. Calls read like "LumivexaDLL", "MakeImageSize(64,64)",
/// "MakeTransMethod(32,32,0,1)", "SymmetryType", with "load" and "unload" where the
/// plug-in is loaded and unloaded.
class ScriptedPlugins {
public:
    explicit ScriptedPlugins(const PluginScript& script = {});
    ~ScriptedPlugins();
    ScriptedPlugins(const ScriptedPlugins&) = delete;
    ScriptedPlugins& operator=(const ScriptedPlugins&) = delete;

    std::vector<std::string> Calls() const;

private:
    TempFolder folder_;
};

/// A call as Calls() records it: PluginCall("MakeImageSize", {64, 64}) is
/// "MakeImageSize(64,64)".
std::string PluginCall(const char* name, std::initializer_list<std::int32_t> arguments);

/// The path of test plug-in `name`: "scripted", "without_LumivexaDLL" (and so on for each
/// export), "throwing", "throwing_namesake", "borrowing" (no marker of its own, but linked
/// to a library that exports one), and the faulty ones of FaultyPlugin.c.
std::string TestPluginPath(const std::string& name);
