/*
 * Raises the range and the overflow exceptions, each with its fixed message.
 */
#include "Checked.h"

void RaiseRangeError() { throw ERangeError("Range check error"); }
void RaiseIntOverflow() { throw EIntOverflow("Integer overflow"); }
