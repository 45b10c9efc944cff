#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "UCommon.h"
#include "UMakeUnit.h"

/// The transform object for a kind, with its extra value set. Kinds without a
/// transform of their own (utUndefined, utReserved, any unknown value) get the
/// triangle kaleidoscope. The plug-in kind raises EConvertError: this build has no
/// plug-in transform.
std::unique_ptr<TMakeUnit> CreateTransform(TUnitType UnitKind, std::int32_t Rotate,
                                           const std::string& DllFileName);
