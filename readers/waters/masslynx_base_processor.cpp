/*
 * Creates the library processor with a static callback and this object as its context, so progress
 * reports reach the virtual progress(). The handle is destroyed together with the object.
 */
#include "readers/waters/masslynx_base_processor.h"

namespace orvo {

MassLynxBaseProcessor::MassLynxBaseProcessor(int kind)
{
    check(createRawProcessor(kind, &MassLynxBaseProcessor::progressCallback, this, &handle_));
    codeHandler_.setProcessor(handle_);
}

MassLynxBaseProcessor::~MassLynxBaseProcessor()
{
    destroyRawProcessor(handle_);
}

void MassLynxBaseProcessor::setRawReader(const MassLynxBaseReader& reader)
{
    check(::setRawReader(handle_, reader.getRawReader()));
}

void MassLynxBaseProcessor::progress(float) {}

void MassLynxBaseProcessor::progressCallback(void* context, float percent)
{
    static_cast<MassLynxBaseProcessor*>(context)->progress(percent);
}

}  // namespace orvo
