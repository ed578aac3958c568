// The base of the MassLynxRaw processor wrappers: owns the processor handle, its code handler and a
// copy of the parameter set last handed to the processor. The library reports progress through a
// callback whose context is this object; the callback forwards to progress().
#pragma once

#include "platform/masslynx/masslynx_raw.h"
#include "readers/waters/masslynx_base_reader.h"
#include "readers/waters/masslynx_parameters.h"
#include "readers/waters/masslynx_processor_code_handler.h"

namespace orvo {

class MassLynxBaseProcessor {
public:
    virtual ~MassLynxBaseProcessor();
    MassLynxBaseProcessor(const MassLynxBaseProcessor&) = delete;
    MassLynxBaseProcessor& operator=(const MassLynxBaseProcessor&) = delete;

    // Attaches the processor to the acquisition an open reader reads.
    void setRawReader(const MassLynxBaseReader& reader);

    MassLynxProcessorHandle getProcessor() const { return handle_; }
    const MassLynxProcessorCodeHandler& getCodeHandler() const { return codeHandler_; }
    const MassLynxParameters& getParameters() const { return parameters_; }

protected:
    // Creates a processor of `kind`; throws MassLynxRawException when the library refuses.
    explicit MassLynxBaseProcessor(int kind);

    // Progress of a long processor call, 0 to 100; nothing is done with it here.
    virtual void progress(float percent);

    void check(int code) { codeHandler_.checkReturnCode(code); }
    void keepParameters(const MassLynxParameters& parameters) { parameters_.copyFrom(parameters); }

private:
    static void progressCallback(void* context, float percent);

    MassLynxProcessorHandle handle_ = nullptr;
    MassLynxProcessorCodeHandler codeHandler_;
    MassLynxParameters parameters_;
};

}  // namespace orvo
