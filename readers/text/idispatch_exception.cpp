#include "readers/text/idispatch_exception.h"

#include <cstdint>
#include <cstdio>

namespace orvo {

namespace {

// Only the low word of an HRESULT names the error; the high word holds severity and facility.
std::string codeText(HRESULT result)
{
    const unsigned code = static_cast<uint32_t>(result) & 0xFFFFu;
    if (code == 0)
        return "Success";
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", code);
    return std::string("Unknown HResult code value: 0x") + hex;
}

}  // namespace

IDispatchException::IDispatchException(HRESULT result, const std::string& message)
    : Exception(RawText{}, "IDISPATCH ERROR(code:" + codeText(result) + " " + message + ")"), result_(result)
{
}

}  // namespace orvo
