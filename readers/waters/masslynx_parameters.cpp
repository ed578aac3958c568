/*
 * Wraps one MassLynxRaw parameter handle for its whole life: the constructor creates it, the
 * destructor destroys it, and each read or write goes through the library with its return code
 * passed to the code handler. Values read back arrive in library-owned memory and are copied into
 * std::string or std::vector before that memory is released.
 */
#include "readers/waters/masslynx_parameters.h"

#include "readers/waters/masslynx_library_memory.h"

namespace orvo {

MassLynxParameters::MassLynxParameters()
{
    codeHandler_.checkReturnCode(createParameters(&handle_));
}

MassLynxParameters::~MassLynxParameters()
{
    destroyParameters(handle_);
}

void MassLynxParameters::set(int key, const std::string& value)
{
    codeHandler_.checkReturnCode(setParameterValue(handle_, key, value.c_str()));
}

std::string MassLynxParameters::get(int key) const
{
    LibraryMemory<char> value;
    const int code = getParameterValue(handle_, key, value.out());
    codeHandler_.checkReturnCode(code);
    return copyText(value);
}

std::vector<int> MassLynxParameters::getKeys() const
{
    LibraryMemory<int> keys;
    int size = 0;
    const int code = getParameterKeys(handle_, keys.out(), &size);
    codeHandler_.checkReturnCode(code);
    std::vector<int> result;
    copyArray(keys, size, result);
    return result;
}

// Guards self-copy because destroying handle_ here would also wipe `other` before its entries were
// read. The new handle is created and checked before the old one is destroyed. Keys are then
// copied one at a time.
void MassLynxParameters::copyFrom(const MassLynxParameters& other)
{
    if (&other == this)
        return;
    MassLynxParametersHandle fresh = nullptr;
    codeHandler_.checkReturnCode(createParameters(&fresh));
    destroyParameters(handle_);
    handle_ = fresh;
    for (int key : other.getKeys())
        set(key, other.get(key));
}

}  // namespace orvo
