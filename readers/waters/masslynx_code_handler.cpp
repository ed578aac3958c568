/*
 * Stores each return code before testing it, so getLastMessage looks up the message for the
 * failing code; a failed message lookup yields an empty text.
 */
#include "readers/waters/masslynx_code_handler.h"

#include "readers/waters/masslynx_library_memory.h"
#include "readers/waters/masslynx_raw_exception.h"

namespace orvo {

std::string MassLynxCodeHandler::getLastMessage() const
{
    LibraryMemory<char> message;
    if (getErrorMessage(code_, message.out()) != MASSLYNX_OK)
        return std::string();
    return copyText(message);
}

void MassLynxCodeHandler::checkReturnCode(int code)
{
    code_ = code;
    if (code != MASSLYNX_OK)
        throw MassLynxRawException(code, getLastMessage());
}

}  // namespace orvo
