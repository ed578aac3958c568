// Texts and arrays that MassLynxRaw hands out belong to the caller, who must give them back with
// releaseMemory. These helpers take them over: each output pointer is wrapped as soon as the call
// returns (whatever its code), copied into an owned container and released exactly once, also when the
// copy throws.
#pragma once

#include "platform/masslynx/masslynx_raw.h"

#include <string>
#include <vector>

namespace orvo {

// Owns one pointer that the library handed out; releases it when it goes away.
template <typename T>
class LibraryMemory {
public:
    LibraryMemory() = default;
    ~LibraryMemory() { releaseMemory(pointer_); }
    LibraryMemory(const LibraryMemory&) = delete;
    LibraryMemory& operator=(const LibraryMemory&) = delete;

    // The output slot to pass to the library call.
    T** out() { return &pointer_; }
    const T* get() const { return pointer_; }

private:
    T* pointer_ = nullptr;
};

// An absent text reads as the empty text.
inline std::string copyText(const LibraryMemory<char>& text)
{
    return text.get() ? std::string(text.get()) : std::string();
}

// An absent array, or a size of 0 or less, gives an empty container.
template <typename T, typename Container>
void copyArray(const LibraryMemory<T>& array, int size, Container& into)
{
    if (!array.get() || size <= 0) {
        into.clear();
        return;
    }
    into.assign(array.get(), array.get() + size);
}

}  // namespace orvo
