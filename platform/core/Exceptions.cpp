#include "core/Exceptions.h"

// Defines Abort, which throws EAbort with a fixed message.
void Abort() { throw EAbort("操作は中止されました。"); }
