#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ErrorCodes.h"

/// The transform kind. Its stored code and its index in the settings window's kind
/// list differ from the value; the conversions below are fixed tables.
enum TUnitType : std::uint8_t {
    utUndefined = 0,  ///< what a stored code without a kind reads as
    utSankaku = 1,
    utSankaku2 = 2,
    utTShikaku = 3,
    utThTShikaku = 4,
    utShikaku = 5,
    utNone = 6,
    utSharp = 7,
    utReserved = 8,  ///< no transform of its own: the generator treats it like utSankaku
    utDll = 9,       ///< the plug-in transform; carried by TTransType, never stored
    utRotateCompress = 10,
};

/// Built-in transform chosen by the kind, or the plug-in library's transform.
enum TTransType : std::uint8_t {
    ttBasic = 0,
    ttDll = 1,
};

/// The one picture file, or a random picture of the picture folder.
enum TImageSource : std::uint8_t {
    isFile = 0,
    isFolder = 1,
};

/// The stored code: utSharp is 7 and utReserved 6; utUndefined and utDll are both -1.
std::int32_t UnitTypeToRegValue(TUnitType UnitType);
/// Codes 0 to 8; any other code, -1 included, reads as utUndefined.
TUnitType RegValueToUnitType(std::int32_t Value);
/// The entry of the kind list; utUndefined and utDll show as entry 0, and utReserved
/// gives 8, which the eight-entry list does not have.
std::int32_t UnitTypeToItemIndex(TUnitType UnitType);
/// Indexes 0 to 8; any other index, -1 (no selection) included, gives utSankaku.
TUnitType ItemIndexToUnitType(std::int32_t Index);
/// ttBasic is stored as 1, ttDll as 2.
std::int32_t TransTypeToRegValue(TTransType TransType);
/// 2 reads as ttDll, every other code as ttBasic.
TTransType RegValueToTransType(std::int32_t Value);

/// Shows the text of `Code` (codes 1 to 14 have one, all others none), ":" and the code
/// in decimal, then, when `Detail` is not empty, a line break and `Detail`, through
/// ShowErrorMessage. Returns when the user has closed the box.
void ShowErrorByCode(std::int32_t Code, const std::string& Detail);

/// Makes sure that `FileName` is a plug-in library of this system: has the plug-in host
/// load it (a name without "/" through the loader's own search), call its marker
/// LumivexaDLL twice and unload it. A library that does not load (code 7; also a name that
/// holds "/" and is no regular file) or has no marker (code 8) is shown and ends the
/// caller's step with the silent EAbort; a marker whose second answer is not 1 is only
/// shown (code 13) and the call returns. An exception that the library raises, and any
/// fault of its code, reaches the caller as an Exception once the host has ended.
///
/// The host may take up to its time limit. A caller with windows passes `waitForHost`,
/// which runs the work that waits for the host and returns once it has ended, passing on
/// its exception; without it the work runs in place. The boxes are shown by the calling
/// thread after that work, never inside it.
using HostWaiter = std::function<void(const std::function<void()>& work)>;
void CheckTransformDll(const std::string& FileName, const HostWaiter& waitForHost = {});
