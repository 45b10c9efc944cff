#pragma once

#include <cstdint>
#include <string>

#include "UMakeUnit.h"

/// The transform of a plug-in library (see plugin/MosvPlugin.h). BuildMap has the plug-in
/// host load the library named by DllFileName, ask it for the basic table and how to mirror
/// it, and unload it again; it tests every answer. Render builds the tile from what it kept,
/// without the library.
class TDll : public TMakeUnit {
public:
    const char* ClassName() const override { return "TDll"; }

    /// The basic table's size, 32..256 each once BuildMap has passed its tests.
    std::int32_t OutWidth = 0;
    std::int32_t OutHeight = 0;
    /// How Render mirrors the table: 1 none, 2 columns, 3 rows, 4 both.
    std::int32_t Symmetry = 0;
    /// The library's path, set by the caller before Prepare; a name without "/" goes
    /// through the system loader's own search.
    std::string DllFileName;

protected:
    void BuildMap() override;
    void Render() override;
};
