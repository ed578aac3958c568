// Small owners for the C handles and outputs of the MassLynx stand-in, so that a failing assertion
// leaks nothing.
#pragma once

#include "platform/masslynx/masslynx_raw.h"

#include <string>
#include <vector>

// Owns a reader handle; copying is deleted so the handle is destroyed once. out() gives the
// address a create call fills, and the conversion passes the handle straight to the C functions.
struct Reader {
    MassLynxReaderHandle handle = nullptr;
    Reader() = default;
    Reader(const Reader&) = delete;
    ~Reader() { destroyRawReader(handle); }
    MassLynxReaderHandle* out() { return &handle; }
    operator MassLynxReaderHandle() const { return handle; }
};

struct Processor {
    MassLynxProcessorHandle handle = nullptr;
    Processor() = default;
    Processor(const Processor&) = delete;
    ~Processor() { destroyRawProcessor(handle); }
    operator MassLynxProcessorHandle() const { return handle; }
};

struct Parameters {
    MassLynxParametersHandle handle = nullptr;
    // Unlike Reader and Processor, which start empty and are filled by a create call, Parameters
    // creates its handle as it is constructed.
    Parameters() { createParameters(&handle); }
    Parameters(const Parameters&) = delete;
    ~Parameters() { destroyParameters(handle); }
    operator MassLynxParametersHandle() const { return handle; }
};

// One library-owned output pointer, released when it goes.
template <typename T>
struct Out {
    T* pointer = nullptr;
    Out() = default;
    Out(const Out&) = delete;
    ~Out() { releaseMemory(pointer); }
    // Overloading & lets `&out` be passed directly where the C API wants T**. It also means `&` no
    // longer yields the object's own address.
    T** operator&() { return &pointer; }
    // Copies `size` elements. The result is empty when nothing was handed out or `size` is not
    // positive.
    std::vector<T> values(int size) const
    {
        return pointer && size > 0 ? std::vector<T>(pointer, pointer + size) : std::vector<T>();
    }
};

struct Text {
    char* pointer = nullptr;
    Text() = default;
    Text(const Text&) = delete;
    ~Text() { releaseMemory(pointer); }
    char** operator&() { return &pointer; }
    bool isNull() const { return pointer == nullptr; }
    std::string str() const { return pointer ? std::string(pointer) : std::string("<null>"); }
};

// The library's message for `code` ("<null>" when it has none).
inline std::string errorMessage(int code)
{
    Text text;
    getErrorMessage(code, &text);
    return text.str();
}

// Processor failures are read back through the processor that reported them, as the processor
// tests compare against this.
inline std::string processorMessage(MassLynxProcessorHandle processor, int code)
{
    Text text;
    getProcessorMessage(processor, code, &text);
    return text.str();
}
