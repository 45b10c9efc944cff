/*
 * Raises the range and overflow errors that the inline checks in Checked.h call.
 */
#include "core/Checked.h"

void RaiseRangeError() { throw ERangeError("範囲チェックエラーです。"); }
void RaiseIntOverflow() { throw EIntOverflow("整数がオーバーフローしました。"); }
