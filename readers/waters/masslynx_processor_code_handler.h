// The code handler of a processor: a failed processor call's message comes from the processor.
#pragma once

#include "platform/masslynx/masslynx_raw.h"
#include "readers/waters/masslynx_code_handler.h"

namespace orvo {

class MassLynxProcessorCodeHandler : public MassLynxCodeHandler {
public:
    MassLynxProcessorCodeHandler() = default;

    // Until the processor exists (its creation is the first call), messages come from getErrorMessage.
    void setProcessor(MassLynxProcessorHandle processor) { processor_ = processor; }
    std::string getLastMessage() const override;

private:
    MassLynxProcessorHandle processor_ = nullptr;
};

}  // namespace orvo
