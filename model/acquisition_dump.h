// The plain-text dump of an acquisition: every field of the model, one per line, for reading by
// eye and for comparing conversions. Numbers use the default formatting of the stream
// (6 significant digits); enumerations their text forms, so an out-of-range value throws Abort.
#pragma once

#include <QString>
#include <ostream>

namespace nolda {

class Acquisition;
class ScanGroup;
class ScanGroupChunk;
class ScanBase;
class MSScan;
class MSMSScan;
class Spectrum;
class UVScanGroup;
class UVScan;

// Writes the dump of `acquisition` into `path`, replacing an existing file, or after its end when
// `append` is set. Returns false after logging "Unable to open file <path>" when the file cannot be
// opened, or "Unable to write file <path>" when writing fails (the file then holds what was written).
// Abort propagates.
bool writeAcquisitionDump(const Acquisition& acquisition, const QString& path, bool append = false);

std::ostream& printAcquisition(std::ostream& out, const Acquisition& acquisition);
std::ostream& printScanGroup(std::ostream& out, const ScanGroup& group);
std::ostream& printChunk(std::ostream& out, const ScanGroupChunk& chunk);
std::ostream& printMSScan(std::ostream& out, const MSScan& scan);
std::ostream& printMSMSScan(std::ostream& out, const MSMSScan& scan);
std::ostream& printScanCommon(std::ostream& out, const ScanBase& scan);
std::ostream& printSpectrum(std::ostream& out, const Spectrum& spectrum);
std::ostream& printUVScanGroup(std::ostream& out, const UVScanGroup& group);
std::ostream& printUVScan(std::ostream& out, const UVScan& scan);
std::ostream& printUVSpectrum(std::ostream& out, const UVScan& scan);

}  // namespace nolda
