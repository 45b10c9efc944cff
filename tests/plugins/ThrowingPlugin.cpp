// A plug-in whose marker throws an exception of a type that exists only inside the
// plug-in: its destructor and message are gone once the plug-in is unloaded. Built once
// more (MOSV_NAMESAKE) with a type that carries the name of the host's own exception
// class, which the host's handlers for that class match by its name.
#include <exception>
#include <stdexcept>

#include "MosvPlugin.h"

#ifdef MOSV_NAMESAKE
class Exception : public std::runtime_error {
public:
    Exception() : std::runtime_error("fault inside the plug-in") {}
};
using PluginFault = Exception;
#else
namespace {

class PluginFault : public std::exception {
public:
    const char* what() const noexcept override { return "fault inside the plug-in"; }
};

}  // namespace
#endif

int32_t LumivexaDLL() { throw PluginFault(); }

void MakeImageSize(int32_t, int32_t, int32_t*, int32_t*) {}

void MakeTransMethod(int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) {}

int32_t SymmetryType() { return 1; }
