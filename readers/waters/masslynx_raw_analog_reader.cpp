/*
 * Reads analog channels through the base reader's handle. Each call checks the library's return
 * code, then copies the library-owned text or arrays into standard containers.
 */
#include "readers/waters/masslynx_raw_analog_reader.h"

#include "readers/waters/masslynx_library_memory.h"

namespace orvo {

MassLynxRawAnalogReader::MassLynxRawAnalogReader(const std::string& path)
    : MassLynxBaseReader(path, MassLynxReaderKind::Analog)
{
}

int MassLynxRawAnalogReader::getChannelCount()
{
    int count = 0;
    check(::getChannelCount(getRawReader(), &count));
    return count;
}

std::string MassLynxRawAnalogReader::getChannelDescription(int channel)
{
    LibraryMemory<char> description;
    check(::getChannelDesciption(getRawReader(), channel, description.out()));
    return copyText(description);
}

void MassLynxRawAnalogReader::readChannel(int channel, std::vector<float>& times, std::vector<float>& values)
{
    LibraryMemory<float> timeArray;
    LibraryMemory<float> valueArray;
    int size = 0;
    // The library reports one size for both arrays, so times and values come out the same length.
    check(::readChannel(getRawReader(), channel, timeArray.out(), valueArray.out(), &size));
    copyArray(timeArray, size, times);
    copyArray(valueArray, size, values);
}

}  // namespace orvo
