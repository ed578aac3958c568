/*
 * Reads one scan at a time through the base reader's handle. The library hands out arrays it owns
 * with a single point count, and these are copied into the caller's vectors so masses, intensities
 * and flags line up index by index. The constructors build a scan-kind reader from a path or from
 * an existing reader.
 */
#include "readers/waters/masslynx_raw_scan_reader.h"

#include "readers/waters/masslynx_library_memory.h"

namespace orvo {

MassLynxRawScanReader::MassLynxRawScanReader(const std::string& path)
    : MassLynxBaseReader(path, MassLynxReaderKind::Scan)
{
}

MassLynxRawScanReader::MassLynxRawScanReader(const MassLynxBaseReader& source)
    : MassLynxBaseReader(source, MassLynxReaderKind::Scan)
{
}

MassLynxRawScanReader::MassLynxRawScanReader(const MassLynxRawScanReader& source)
    : MassLynxBaseReader(source, MassLynxReaderKind::Scan)
{
}

void MassLynxRawScanReader::readScan(int function, int scan, std::vector<float>& masses,
                                     std::vector<float>& intensities)
{
    LibraryMemory<float> massArray;
    LibraryMemory<float> intensityArray;
    int size = 0;
    // A single `size` covers both arrays, which is what keeps masses and intensities of equal
    // length.
    check(::readScan(getRawReader(), function, scan, massArray.out(), intensityArray.out(), &size));
    copyArray(massArray, size, masses);
    copyArray(intensityArray, size, intensities);
}

void MassLynxRawScanReader::readScanFlags(int function, int scan, std::vector<float>& masses,
                                          std::vector<float>& intensities, std::vector<unsigned char>& flags)
{
    LibraryMemory<float> massArray;
    LibraryMemory<float> intensityArray;
    LibraryMemory<unsigned char> flagArray;
    int size = 0;
    // The flag array shares the point count of the other two. A flag byte of 2,
    // kMassLynxSaturatedFlag, marks a saturated point.
    check(
        ::readScanFlags(getRawReader(), function, scan, massArray.out(), intensityArray.out(), flagArray.out(), &size));
    copyArray(massArray, size, masses);
    copyArray(intensityArray, size, intensities);
    copyArray(flagArray, size, flags);
}

}  // namespace orvo
