/*
 * Opens a raw file, reads the mass spectrometer's headers, scan index and scan events up front,
 * and decodes one scan's packet on request into buffers reused from scan to scan.
 */
#include "platform/vemo/finnigan_raw_file.h"

#include "platform/vemo/finnigan_bytes.h"

namespace vemo {

namespace {

constexpr uint32_t massSpectrometer = 0;

// The mass spectrometer's run header: the only controller, or the first of type mass spectrometer.
uint64_t massSpectrometerRunHeader(FinniganFile& file, const std::vector<FinniganController>& controllers)
{
    // With a single device its type is not checked.
    if (controllers.size() == 1)
        return controllers.front().runHeaderAddress;
    for (const FinniganController& controller : controllers)
        if (controller.type == massSpectrometer)
            return controller.runHeaderAddress;
    file.fail("none of its " + std::to_string(controllers.size()) + " devices is a mass spectrometer");
}

}  // namespace

// layout_ is built from file_ in the initializer list, which works because file_ is declared
// before it; each read in the body depends on the run header found here.
FinniganRawFile::FinniganRawFile(const std::string& path) : file_(path), layout_(readFileHeader(file_))
{
    const std::vector<FinniganController> controllers = readControllers(file_, layout_);
    controllerCount_ = controllers.size();
    runHeader_ = readRunHeader(file_, layout_, massSpectrometerRunHeader(file_, controllers));
    instrument_ = readInstrument(file_, layout_, runHeader_);
    index_ = readScanIndex(file_, layout_, runHeader_);
    events_ = readScanEvents(file_, layout_, runHeader_);
}

void FinniganRawFile::readPoints(uint32_t scan, FinniganScanPoints& points, FinniganProfileUse profileUse)
{
    const FinniganScanIndexEntry& entry = indexEntry(scan);
    const std::string what = "the data packet of scan " + std::to_string(runHeader_.firstScan + scan - 1);
    // packet_ is reused, so each read replaces the previous scan's bytes; the message uses the
    // file's own scan number, e.g. scan 1 with firstScan 5 is named scan 5.
    file_.read(entry.dataOffset, entry.dataSize, packet_, what);
    FinniganBytes bytes(file_, what, entry.dataOffset, packet_.data(), packet_.size());
    decoder_.decode(bytes, event(scan), points, profileUse);
}

}  // namespace vemo
