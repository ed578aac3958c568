// COM initialisation for the calling thread. On Windows these are the system's own functions; elsewhere
// there is no COM, so a stand-in keeps the same calls (and the same per-thread nesting count, so code
// that brackets its work with them behaves identically) without doing anything else.
#pragma once

#ifdef _WIN32
#include <objbase.h>
#else

#include <cstdint>

typedef int32_t HRESULT;

#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1L)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

// S_OK on the first call of a thread, S_FALSE when COM is already initialised on it (as on Windows).
HRESULT CoInitialize(void* reserved);
// Balances one successful CoInitialize; extra calls are ignored.
void CoUninitialize();

namespace com {
// How many CoInitialize calls of this thread are not yet balanced (stand-in only; lets tests check
// that a run brackets its work).
int initialisationDepth();
}  // namespace com

#endif
