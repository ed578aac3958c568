/*
 * Reads MRM chromatograms with the base reader's handle. Both constructors build a
 * chromatogram-kind reader from an existing reader through the base constructor.
 */
#include "readers/waters/masslynx_raw_chromatogram_reader.h"

#include "readers/waters/masslynx_library_memory.h"

namespace orvo {

MassLynxRawChromatogramReader::MassLynxRawChromatogramReader(const MassLynxBaseReader& source)
    : MassLynxBaseReader(source, MassLynxReaderKind::Chromatogram)
{
}

MassLynxRawChromatogramReader::MassLynxRawChromatogramReader(const MassLynxRawChromatogramReader& source)
    : MassLynxBaseReader(source, MassLynxReaderKind::Chromatogram)
{
}

void MassLynxRawChromatogramReader::readMRMChromatograms(int function, const std::vector<int>& transitions,
                                                         std::vector<float>& times, std::vector<float>& intensities)
{
    LibraryMemory<float> timeArray;
    LibraryMemory<float> intensityArray;
    int size = 0;
    // The number of transitions sent is also the number of blocks in each returned array.
    const int count = static_cast<int>(transitions.size());
    check(::readMRMChromatograms(getRawReader(), function, transitions.data(), count, timeArray.out(),
                                 intensityArray.out(), &size));
    // Each transition contributes one block of `size` values.
    const int total = size > 0 ? size * count : 0;
    // The library's size is per transition. For example, 3 transitions with a size of 200 give 600
    // times and 600 intensities, in blocks in the order of `transitions`. A size of 0 or less
    // yields empty outputs.
    copyArray(timeArray, total, times);
    copyArray(intensityArray, total, intensities);
}

}  // namespace orvo
