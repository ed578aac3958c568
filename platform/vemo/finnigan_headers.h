// The fixed structures at the head of a Thermo raw file and of its mass-spectrometer data: the file
// header with the format version, the table of controllers (devices) in the raw-file information, the
// run header of a controller and the instrument description that follows it. docs/internals/thermo-raw.md gives
// the layouts and their sources.
#pragma once

#include "platform/vemo/finnigan_file.h"
#include "platform/vemo/finnigan_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vemo {

// One device that stored data in the file, and where its run header lies.
struct FinniganController {
    uint32_t type = 0;  // 0: mass spectrometer
    uint64_t runHeaderAddress = 0;
};

struct FinniganRunHeader {
    uint64_t address = 0;
    uint32_t firstScan = 0;  // scan numbers, usually from 1
    uint32_t lastScan = 0;
    double startTime = 0.0;  // minutes
    double endTime = 0.0;
    double lowMz = 0.0;  // mass range of the acquisition
    double highMz = 0.0;
    uint64_t scanIndexAddress = 0;
    uint64_t dataAddress = 0;  // where the scans' data packets start
    uint64_t scanEventsAddress = 0;
    uint64_t scanParametersAddress = 0;  // the stream that follows the scan events
    uint32_t scanEventCount = 0;

    uint32_t scanCount() const { return lastScan + 1 - firstScan; }
};

struct FinniganInstrument {
    std::string model;  // e.g. "LTQ FT", "Orbitrap Velos Pro"
    std::string name;
    std::string serialNumber;
    std::string softwareVersion;
};

// Checks the Finnigan signature, reads the format version (recorded on `file`) and returns its layout.
// Throws FinniganError for a file without the signature or a version the decoder does not know.
FinniganLayout readFileHeader(FinniganFile& file);

// The controllers listed in the raw-file information, which follows the sequence row and the
// autosampler information.
std::vector<FinniganController> readControllers(FinniganFile& file, const FinniganLayout& layout);

FinniganRunHeader readRunHeader(FinniganFile& file, const FinniganLayout& layout, uint64_t address);

// The instrument description that directly follows a controller's run header.
FinniganInstrument readInstrument(FinniganFile& file, const FinniganLayout& layout, const FinniganRunHeader& runHeader);

}  // namespace vemo
