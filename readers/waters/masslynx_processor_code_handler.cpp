/*
 * Gives a failed processor call its message: once a processor handle is set, the processor turns
 * the last code into text; before that, the base handler does.
 */
#include "readers/waters/masslynx_processor_code_handler.h"

#include "readers/waters/masslynx_library_memory.h"

namespace orvo {

std::string MassLynxProcessorCodeHandler::getLastMessage() const
{
    if (!processor_)
        return MassLynxCodeHandler::getLastMessage();
    LibraryMemory<char> message;
    // If the message lookup itself fails, an empty text is returned instead of a second check.
    if (getProcessorMessage(processor_, getLastCode(), message.out()) != MASSLYNX_OK)
        return std::string();
    return copyText(message);
}

}  // namespace orvo
