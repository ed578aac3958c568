// The base of the MassLynxRaw reader wrappers: owns one reader handle (released when the wrapper goes)
// and the code handler that turns a failed call into a MassLynxRawException.
#pragma once

#include "platform/masslynx/masslynx_raw.h"
#include "readers/waters/masslynx_code_handler.h"

#include <string>

namespace orvo {

// Reader kinds the wrappers open.
enum class MassLynxReaderKind : int {
    Scan = MASSLYNX_SCAN_READER,
    Info = MASSLYNX_INFO_READER,
    Chromatogram = MASSLYNX_CHROMATOGRAM_READER,
    Analog = MASSLYNX_ANALOG_READER,
};

class MassLynxBaseReader {
public:
    virtual ~MassLynxBaseReader();
    MassLynxBaseReader(const MassLynxBaseReader&) = delete;
    MassLynxBaseReader& operator=(const MassLynxBaseReader&) = delete;

    MassLynxReaderHandle getRawReader() const { return handle_; }
    const MassLynxCodeHandler& getCodeHandler() const { return codeHandler_; }

protected:
    // Opens the raw directory `path` (8-bit text); throws MassLynxRawException when it cannot.
    MassLynxBaseReader(const std::string& path, MassLynxReaderKind kind);
    // Opens a second reader on the acquisition `source` reads.
    MassLynxBaseReader(const MassLynxBaseReader& source, MassLynxReaderKind kind);

    void check(int code) { codeHandler_.checkReturnCode(code); }

private:
    MassLynxReaderHandle handle_ = nullptr;
    MassLynxCodeHandler codeHandler_;
};

}  // namespace orvo
