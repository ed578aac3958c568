/*
 * Writes an acquisition as the text dump. writeAcquisitionDump opens the file and hands the stream
 * to printAcquisition, which prints the header, then each scan group (its chunks, then its scans
 * by dynamic type), then each UV group. MS and MS/MS scans share printScanCommon, and
 * printChildren calls printMSMSScan, which calls printChildren again, so nested MS/MS scans come
 * depth-first after their parent, each list introduced by its count. Every printer returns the
 * stream it was given, so calls can be chained.
 */
#include "model/acquisition_dump.h"

#include "diag/log.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "model/exceptions.h"

#include <cstdint>
#include <fstream>

namespace nolda {

namespace {

// Ids and the MS stage are shown as unsigned 32-bit numbers, counts as unsigned 64-bit numbers.
uint32_t idNumber(int32_t value)
{
    // The cast keeps the bit pattern, so an id of -1 prints as 4294967295, not as a negative
    // number.
    return static_cast<uint32_t>(value);
}

uint64_t countNumber(std::size_t value)
{
    // The widening keeps the printed count independent of the width of size_t.
    return static_cast<uint64_t>(value);
}

std::string text(const QString& value)
{
    // QString::toStdString gives UTF-8, so names with non-ASCII characters are written as UTF-8
    // bytes.
    return value.toStdString();
}

// Prints the children of `scan` (an MS or MS/MS scan), each as an MS/MS block; nothing without any.
std::ostream& printChildren(std::ostream& out, const ScanBase& scan)
{
    const MSMSScanList& children = scan.children();
    // A scan without children prints no count line, so the dump has no "MSMS child scan: 0" lines.
    if (children.empty())
        return out;
    out << "MSMS child scan: " << countNumber(children.size()) << std::endl;
    for (const auto& child : children)
        printMSMSScan(out, *child);
    return out;
}

}  // namespace

bool writeAcquisitionDump(const Acquisition& acquisition, const QString& path, bool append)
{
    // The path is converted with toLocal8Bit for the file system. std::ios::trunc empties an
    // existing file, and std::ios::app writes after its end.
    std::ofstream out(path.toLocal8Bit().toStdString(), std::ios::out | (append ? std::ios::app : std::ios::trunc));
    if (!out.is_open()) {
        orvo::log(kelt::log::ERROR, QString("Unable to open file %1").arg(path));
        return false;
    }
    // If an enumeration text throws Abort here, the ofstream destructor still closes the file
    // during unwinding, so the file keeps the lines written before the throw.
    printAcquisition(out, acquisition);
    // A full disk or a failing device shows only in the stream's state; a cut-off dump is no success.
    if (!out) {
        orvo::log(kelt::log::ERROR, QString("Unable to write file %1").arg(path));
        return false;
    }
    return true;
}

std::ostream& printAcquisition(std::ostream& out, const Acquisition& acquisition)
{
    out << "name: " << text(acquisition.name()) << std::endl;
    out << "solution: " << text(solutionText(acquisition.solution())) << std::endl;
    out << "device: " << text(deviceText(acquisition.device())) << std::endl;
    // modeText throws for Mode::None, so an acquisition whose mode was never set cannot be dumped.
    // Solution and device 0 print as an empty text instead.
    out << "mode: " << text(modeText(acquisition.mode())) << std::endl;
    out << "incubation time: " << acquisition.incubationTime() << std::endl;
    out << "scan groups: " << countNumber(acquisition.scanGroups().size()) << std::endl;
    for (const ScanGroup& group : acquisition.scanGroups())
        printScanGroup(out, group);
    out << "UV scan groups: " << countNumber(acquisition.uvScanGroups().size()) << std::endl;
    for (const UVScanGroup& group : acquisition.uvScanGroups())
        printUVScanGroup(out, group);
    return out;
}

std::ostream& printScanGroup(std::ostream& out, const ScanGroup& group)
{
    out << "id: " << idNumber(group.id()) << std::endl;
    // scanGroupTypeText never throws: an unknown type prints as "type: " with nothing after it.
    out << "type: " << text(scanGroupTypeText(group.type())) << std::endl;
    out << "energy: " << group.energy() << std::endl;
    out << "scan chunks: " << countNumber(group.chunks().size()) << std::endl;
    for (const ScanGroupChunk& chunk : group.chunks())
        printChunk(out, chunk);
    out << "scans: " << countNumber(group.scans().size()) << std::endl;
    for (const auto& scan : group.scans()) {
        // MSScan is tested first. A scan that is neither type throws Abort partway through the
        // dump, and the lines already written stay in the stream.
        if (const auto* ms = dynamic_cast<const MSScan*>(scan.get())) {
            out << "MS scan:" << std::endl;
            printMSScan(out, *ms);
        } else if (const auto* msms = dynamic_cast<const MSMSScan*>(scan.get())) {
            out << "MSMS scan:" << std::endl;
            printMSMSScan(out, *msms);
        } else {
            throw Abort("Unknown scan type");
        }
    }
    return out;
}

std::ostream& printChunk(std::ostream& out, const ScanGroupChunk& chunk)
{
    // Unlike the other records, a chunk is printed on a single line, with min and max in the
    // default six significant digits.
    out << "id: " << idNumber(chunk.id()) << " type: " << text(chunkTypeText(chunk.type())) << " min: " << chunk.min()
        << " max: " << chunk.max() << std::endl;
    return out;
}

std::ostream& printMSScan(std::ostream& out, const MSScan& scan)
{
    printScanCommon(out, scan);
    return printChildren(out, scan);
}

std::ostream& printMSMSScan(std::ostream& out, const MSMSScan& scan)
{
    printScanCommon(out, scan);
    // The labels, including "precursorMZ_:", are the dump's format; dumps are compared as text, so
    // renaming a label changes every comparison.
    out << "precursorMZ_: " << scan.precursorMZ() << std::endl;
    out << "collisionEnergy: " << scan.collisionEnergy() << std::endl;
    out << "activation: " << text(activationText(scan.activation())) << std::endl;
    return printChildren(out, scan);
}

std::ostream& printScanCommon(std::ostream& out, const ScanBase& scan)
{
    out << "id: " << idNumber(scan.id()) << std::endl;
    out << "startTime: " << scan.startTime() << std::endl;
    out << "massSpecPos: " << idNumber(scan.massSpecPos()) << std::endl;
    out << "polarity: " << text(polarityText(scan.polarity())) << std::endl;
    out << "ionization: " << text(ionizationText(scan.ionization())) << std::endl;
    out << "analyzer: " << text(analyzerText(scan.analyzer())) << std::endl;
    // printSpectrum starts with its own label, so this line reads "spectrum: spectrum name: X".
    // The endl after the points then leaves an empty line after each scan's spectrum.
    out << "spectrum: ";
    printSpectrum(out, scan.spectrum());
    out << std::endl;
    return out;
}

std::ostream& printSpectrum(std::ostream& out, const Spectrum& spectrum)
{
    out << "spectrum name: " << text(spectrum.name()) << std::endl;
    out << "m/z and signal:" << std::endl;
    for (const SpectrumPoint& point : spectrum.points())
        out << point.mz << ' ' << point.signal << std::endl;
    return out;
}

std::ostream& printUVScanGroup(std::ostream& out, const UVScanGroup& group)
{
    // A UV group prints no id or type, only its scan count and its scans.
    out << "scans: " << countNumber(group.scans().size()) << std::endl;
    for (const UVScan& scan : group.scans())
        printUVScan(out, scan);
    return out;
}

std::ostream& printUVScan(std::ostream& out, const UVScan& scan)
{
    out << "rt: " << scan.time() << std::endl;
    // The UV spectrum has no name line, so this label is directly followed by a line break and
    // "wavelength and signal:".
    out << "spectrum: ";
    printUVSpectrum(out, scan);
    out << std::endl;
    return out;
}

std::ostream& printUVSpectrum(std::ostream& out, const UVScan& scan)
{
    out << "wavelength and signal:" << std::endl;
    for (const UVPoint& point : scan.points())
        out << point.wavelength << ' ' << point.signal << std::endl;
    return out;
}

}  // namespace nolda
