#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

/// What the scripted test plug-ins answer. The default is a well-behaved plug-in: marker
/// 1, a table of the cut's size, each cell showing the same cut pixel, symmetry 4.
struct PluginScript {
    std::function<std::int32_t()> marker = [] { return 1; };
    std::function<void(std::int32_t W, std::int32_t H, std::int32_t* OutW, std::int32_t* OutH)> imageSize =
        [](std::int32_t W, std::int32_t H, std::int32_t* OutW, std::int32_t* OutH) {
            *OutW = W;
            *OutH = H;
        };
    std::function<void(std::int32_t OutW, std::int32_t OutH, std::int32_t X, std::int32_t Y, std::int32_t* SrcX,
                       std::int32_t* SrcY)>
        transMethod =
            [](std::int32_t, std::int32_t, std::int32_t X, std::int32_t Y, std::int32_t* SrcX, std::int32_t* SrcY) {
                *SrcX = X;
                *SrcY = Y;
            };
    std::function<std::int32_t()> symmetry = [] { return 4; };
};

/// Installs a script for the scripted plug-ins and records what they see until it goes.
/// Calls read like "LumivexaDLL", "MakeImageSize(64,64)", "MakeTransMethod(32,32,0,1)",
/// "SymmetryType", with "load" and "unload" where the plug-in is loaded and unloaded.
class ScriptedPlugins {
public:
    explicit ScriptedPlugins(PluginScript script = {});
    ~ScriptedPlugins();
    ScriptedPlugins(const ScriptedPlugins&) = delete;
    ScriptedPlugins& operator=(const ScriptedPlugins&) = delete;

    const std::vector<std::string>& Calls() const;
};

/// A call as Calls() records it: PluginCall("MakeImageSize", {64, 64}) is
/// "MakeImageSize(64,64)".
std::string PluginCall(const char* name, std::initializer_list<std::int32_t> arguments);

/// The path of test plug-in `name`: "scripted", "without_LumivexaDLL" (and so on for each
/// export), "throwing", "throwing_namesake", "borrowing" (no marker of its own, but linked to a library that
/// exports one).
std::string TestPluginPath(const std::string& name);
