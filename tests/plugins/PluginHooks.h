#pragma once

#include <cstdint>

// The scripted test plug-ins forward everything to these functions of the test binary
// that loads them (PluginScript.cpp; the binary exports its symbols), so a test decides
// what a plug-in answers and sees every call, load and unload.
extern "C" {
void TestPluginLoaded();
void TestPluginUnloaded();
std::int32_t TestPluginMarker();
void TestPluginImageSize(std::int32_t Width, std::int32_t Height, std::int32_t* OutWidth, std::int32_t* OutHeight);
void TestPluginTransMethod(std::int32_t OutWidth, std::int32_t OutHeight, std::int32_t X, std::int32_t Y,
                           std::int32_t* SrcX, std::int32_t* SrcY);
std::int32_t TestPluginSymmetry();
}
