/*
 * Adds the drift-bin reads to the scan reader. Each read passes LibraryMemory output slots to the
 * library call and checks the return code: a failure throws before anything is copied, and the
 * slots are still released. After a successful call, size elements are copied into the caller's
 * vectors.
 */
#include "readers/waters/extended_masslynx_raw_scan_reader.h"

#include "readers/waters/masslynx_library_memory.h"

namespace orvo {
namespace Extended {

MassLynxRawScanReader::MassLynxRawScanReader(const MassLynxBaseReader& source) : orvo::MassLynxRawScanReader(source) {}

// The cast selects the base constructor that takes a MassLynxBaseReader, the same one the first
// constructor uses.
MassLynxRawScanReader::MassLynxRawScanReader(const MassLynxRawScanReader& source)
    : orvo::MassLynxRawScanReader(static_cast<const MassLynxBaseReader&>(source))
{
}

void MassLynxRawScanReader::readDriftScanFlagsIndex(int function, int scan, int bin, std::vector<int>& massIndices,
                                                    std::vector<float>& intensities, std::vector<unsigned char>& flags)
{
    LibraryMemory<int> indexArray;
    LibraryMemory<float> intensityArray;
    LibraryMemory<unsigned char> flagArray;
    int size = 0;
    check(::readDriftScanFlagsIndex(getRawReader(), function, scan, bin, indexArray.out(), intensityArray.out(),
                                    flagArray.out(), &size));
    copyArray(indexArray, size, massIndices);
    copyArray(intensityArray, size, intensities);
    copyArray(flagArray, size, flags);
}

void MassLynxRawScanReader::getDriftMassScale(int function, int scan, std::vector<float>& masses, int& offset)
{
    LibraryMemory<float> scale;
    int size = 0;
    int first = 0;
    check(::getDriftMassScale(getRawReader(), function, scan, scale.out(), &size, &first));
    copyArray(scale, size, masses);
    // On failure check throws first, so neither masses nor offset change.
    offset = first;
}

}  // namespace Extended
}  // namespace orvo
