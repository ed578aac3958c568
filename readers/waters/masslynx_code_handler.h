// Holds the return code of the latest MassLynxRaw call of one wrapper and turns a failure into a
// MassLynxRawException carrying the library's message for the code.
#pragma once

#include <string>

namespace orvo {

class MassLynxCodeHandler {
public:
    MassLynxCodeHandler() = default;
    virtual ~MassLynxCodeHandler() = default;

    // The library's message for the held code; empty when the library gives none.
    virtual std::string getLastMessage() const;

    int getLastCode() const { return code_; }
    // Holds `code`; when it is not 0, throws MassLynxRawException(code, getLastMessage()).
    void checkReturnCode(int code);

private:
    int code_ = 0;
};

}  // namespace orvo
