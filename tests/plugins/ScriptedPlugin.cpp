// A plug-in whose answers the loading test scripts. Built once with every export and once
// without each of them (MOSV_WITHOUT_<export>).
#include "MosvPlugin.h"
#include "PluginHooks.h"

namespace {

struct LoadReporter {
    LoadReporter() { TestPluginLoaded(); }
    ~LoadReporter() { TestPluginUnloaded(); }
} reporter;

}  // namespace

#ifndef MOSV_WITHOUT_LumivexaDLL
int32_t LumivexaDLL() { return TestPluginMarker(); }
#endif

#ifndef MOSV_WITHOUT_MakeImageSize
void MakeImageSize(int32_t Width, int32_t Height, int32_t* OutWidth, int32_t* OutHeight) {
    TestPluginImageSize(Width, Height, OutWidth, OutHeight);
}
#endif

#ifndef MOSV_WITHOUT_MakeTransMethod
void MakeTransMethod(int32_t OutWidth, int32_t OutHeight, int32_t X, int32_t Y, int32_t* SrcX, int32_t* SrcY) {
    TestPluginTransMethod(OutWidth, OutHeight, X, Y, SrcX, SrcY);
}
#endif

#ifndef MOSV_WITHOUT_SymmetryType
int32_t SymmetryType() { return TestPluginSymmetry(); }
#endif
