// The one error of the Thermo raw-file decoder, a vemo::Exception whose text names the file, the format
// version when it is known, and what was not understood, so the reader can report it unchanged.
#pragma once

#include "platform/vemo/vemo_exceptions.h"

namespace vemo {

class FinniganError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace vemo
