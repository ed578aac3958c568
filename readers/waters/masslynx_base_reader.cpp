/*
 * Opens a library reader from a path or from another reader's handle; a failed open throws through
 * check, and the destructor releases the handle.
 */
#include "readers/waters/masslynx_base_reader.h"

namespace orvo {

MassLynxBaseReader::MassLynxBaseReader(const std::string& path, MassLynxReaderKind kind)
{
    check(createRawReaderFromPath(path.c_str(), static_cast<int>(kind), &handle_));
}

MassLynxBaseReader::MassLynxBaseReader(const MassLynxBaseReader& source, MassLynxReaderKind kind)
{
    check(createRawReaderFromReader(source.handle_, static_cast<int>(kind), &handle_));
}

MassLynxBaseReader::~MassLynxBaseReader()
{
    destroyRawReader(handle_);
}

}  // namespace orvo
