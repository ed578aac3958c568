/*
 * Counts CoInitialize nesting per thread: the first call returns S_OK, later calls S_FALSE, and
 * the count never drops below zero.
 */
#include "platform/com/com.h"

#ifndef _WIN32

namespace {
thread_local int depth = 0;
}

HRESULT CoInitialize(void*)
{
    return depth++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (depth > 0)
        --depth;
}

namespace com {
int initialisationDepth()
{
    return depth;
}
}  // namespace com

#endif
