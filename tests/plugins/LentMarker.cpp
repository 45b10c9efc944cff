// A library that exports only the marker. The "borrowing" plug-in links to it without
// exporting the marker itself: what its dependencies export is not the plug-in's own.
#include "MosvPlugin.h"

int32_t LumivexaDLL() { return 1; }
