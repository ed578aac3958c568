// A Thermo raw file as the decoder reads it. Opening reads and checks the headers, the scan index and
// the scan events of the mass spectrometer; a scan's data packet is read only when its points are
// asked for, into buffers kept for the next scan. Scans are numbered from 1 in acquisition order.
// Everything that cannot be read throws FinniganError naming the file, the format version and the
// structure that was not understood.
#pragma once

#include "platform/vemo/finnigan_file.h"
#include "platform/vemo/finnigan_headers.h"
#include "platform/vemo/finnigan_layout.h"
#include "platform/vemo/finnigan_packets.h"
#include "platform/vemo/finnigan_scan_event.h"
#include "platform/vemo/finnigan_scan_index.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vemo {

class FinniganRawFile {
public:
    explicit FinniganRawFile(const std::string& path);
    FinniganRawFile(const FinniganRawFile&) = delete;
    FinniganRawFile& operator=(const FinniganRawFile&) = delete;

    const std::string& path() const { return file_.path(); }
    uint32_t version() const { return layout_.version; }
    const FinniganRunHeader& runHeader() const { return runHeader_; }
    const FinniganInstrument& instrument() const { return instrument_; }
    // Devices that stored data in the file; only the mass spectrometer's data is read.
    size_t controllerCount() const { return controllerCount_; }

    uint32_t scanCount() const { return uint32_t(index_.size()); }
    const FinniganScanIndexEntry& indexEntry(uint32_t scan) const { return index_.at(scan - 1); }
    const FinniganScanEvent& event(uint32_t scan) const { return events_.at(scan - 1); }

    // Reads and decodes the data packet of `scan` (1 .. scanCount()).
    void readPoints(uint32_t scan, FinniganScanPoints& points,
                    FinniganProfileUse profileUse = FinniganProfileUse::Always);

private:
    FinniganFile file_;
    FinniganLayout layout_;
    size_t controllerCount_ = 0;
    FinniganRunHeader runHeader_;
    FinniganInstrument instrument_;
    std::vector<FinniganScanIndexEntry> index_;
    std::vector<FinniganScanEvent> events_;
    std::vector<uint8_t> packet_;
    FinniganPacketDecoder decoder_;
};

}  // namespace vemo
