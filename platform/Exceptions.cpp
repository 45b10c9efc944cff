/*
 * Abort does not return; it raises EAbort with a fixed message.
 */
#include "Exceptions.h"

void Abort() { throw EAbort("Operation aborted"); }
