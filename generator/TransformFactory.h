#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "UCommon.h"
#include "UMakeUnit.h"

/// The transform object for a kind, with its extra value set: Rotate for the distorted
/// square, DllFileName for the plug-in kind. Kinds without a transform of their own
/// (utUndefined, utReserved, any unknown value) get the triangle kaleidoscope.
std::unique_ptr<TMakeUnit> CreateTransform(TUnitType UnitKind, std::int32_t Rotate,
                                           const std::string& DllFileName);
