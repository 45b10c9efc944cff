// A plug-in whose marker throws an exception of a type that exists only inside the
// plug-in: its destructor and message are gone once the plug-in is unloaded.
#include <exception>

#include "MosvPlugin.h"

namespace {

class PluginFault : public std::exception {
public:
    const char* what() const noexcept override { return "fault inside the plug-in"; }
};

}  // namespace

int32_t LumivexaDLL() { throw PluginFault(); }

void MakeImageSize(int32_t, int32_t, int32_t*, int32_t*) {}

void MakeTransMethod(int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) {}

int32_t SymmetryType() { return 1; }
