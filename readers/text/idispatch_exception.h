// The failure of a call into a COM server: the call's HRESULT and what the call was for.
#pragma once

#include "diag/exceptions.h"
#include "platform/com/com.h"

#include <string>

namespace orvo {

// Text: "IDISPATCH ERROR(code:" + code text + " " + message + ")", where the code text is "Success"
// when the low 16 bits of the HRESULT are 0 and otherwise "Unknown HResult code value: 0x" followed by
// those bits in lower-case hexadecimal.
class IDispatchException : public Exception {
public:
    IDispatchException(HRESULT result, const std::string& message);

    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace orvo
