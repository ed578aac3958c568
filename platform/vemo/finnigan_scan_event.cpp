/*
 * Reads the scan events, one per scan, starting at the run header's address. Each event is a
 * preamble of layout-dependent size with codes at fixed byte offsets, a list of precursor
 * reactions, the scan window and the conversion coefficients, closed by a layout-dependent number
 * of words. Events are parsed back to back from one bounded block, so a layout that does not fit
 * shifts every later event; where the scan parameters follow, the check that the events end
 * exactly at their address catches that.
 */
#include "platform/vemo/finnigan_scan_event.h"

#include "platform/vemo/finnigan_bytes.h"

#include <algorithm>
#include <cmath>

namespace vemo {

namespace {

// Bounds that no real scan event comes near; beyond them the stream is not what the decoder expects.
constexpr uint32_t mostReactions = 16;
// These caps stop a bad count from resizing the reactions or coefficients to a huge size.
constexpr uint32_t mostCoefficients = 64;
// Bounds the bytes read per scan when the events are not bounded by the scan parameters.
constexpr uint64_t largestEvent = 4096;

constexpr uint64_t polarityByte = 4;
constexpr uint64_t scanModeByte = 5;
constexpr uint64_t msOrderByte = 6;
constexpr uint64_t scanTypeByte = 7;
constexpr uint64_t dependentByte = 10;
constexpr uint64_t ionizationByte = 11;
constexpr uint64_t activationByte = 24;
constexpr uint64_t analyzerByte = 40;

void readPreamble(FinniganBytes& bytes, const FinniganLayout& layout, FinniganScanEvent& event)
{
    // Codes are taken straight from the preamble bytes, so each offset below must lie within
    // layout.scanEventPreambleSize; values outside the named enumerators are kept as stored.
    const uint8_t* preamble = bytes.here();
    bytes.skip(layout.scanEventPreambleSize);
    event.polarity = FinniganPolarity(preamble[polarityByte]);
    event.scanMode = FinniganScanMode(preamble[scanModeByte]);
    event.msOrder = preamble[msOrderByte];
    event.scanType = FinniganScanType(preamble[scanTypeByte]);
    event.dependent = preamble[dependentByte] != 0;
    event.ionization = FinniganIonization(preamble[ionizationByte]);
    event.activation = FinniganActivation(preamble[activationByte]);
    event.analyzer = FinniganAnalyzer(preamble[analyzerByte]);
}

void readReactions(FinniganBytes& bytes, const FinniganLayout& layout, uint32_t scan, FinniganScanEvent& event)
{
    const uint32_t count = bytes.u32();
    if (count > mostReactions)
        bytes.fail("the event of scan " + std::to_string(scan) + " lists " + std::to_string(count) + " precursors");
    event.reactions.resize(count);
    for (FinniganReaction& reaction : event.reactions) {
        reaction.precursorMz = bytes.f64();
        reaction.isolationWidth = bytes.f64();
        reaction.collisionEnergy = bytes.f64();
        // Each reaction takes 32 bytes: three doubles and two words that are not used.
        bytes.skip(2 * 4);
    }
    // The layout's extra bytes follow the list only when it is not empty.
    if (count > 0)
        bytes.skip(layout.reactionsExtraBytes);
}

FinniganScanEvent readEvent(FinniganBytes& bytes, const FinniganLayout& layout, uint32_t scan)
{
    FinniganScanEvent event;
    readPreamble(bytes, layout, event);
    readReactions(bytes, layout, scan, event);
    // One word before the scan window is not used.
    bytes.u32();
    event.lowMz = bytes.f64();
    event.highMz = bytes.f64();
    const uint32_t coefficients = bytes.u32();
    if (coefficients > mostCoefficients)
        bytes.fail("the event of scan " + std::to_string(scan) + " has " + std::to_string(coefficients) +
                   " conversion coefficients");
    event.conversion.resize(coefficients);
    for (double& coefficient : event.conversion)
        coefficient = bytes.f64();
    bytes.skip(4 * layout.scanEventClosingWords);
    // A window that is NaN or infinite makes the event count as unreadable.
    if (!std::isfinite(event.lowMz) || !std::isfinite(event.highMz))
        bytes.fail("the event of scan " + std::to_string(scan) + " has no scan window");
    return event;
}

}  // namespace

std::vector<FinniganScanEvent> readScanEvents(FinniganFile& file, const FinniganLayout& layout,
                                              const FinniganRunHeader& runHeader)
{
    const uint32_t count = runHeader.scanCount();
    if (runHeader.scanEventCount != count)
        file.fail("the run header lists " + std::to_string(runHeader.scanEventCount) + " scan events for " +
                  std::to_string(count) + " scans");
    const uint64_t start = runHeader.scanEventsAddress;
    // The scan parameters follow the events directly; where they do, the events must end exactly there,
    // which catches events read with a layout that does not fit the file.
    const bool boundedByParameters = runHeader.scanParametersAddress > start;
    // Without that bound the events may run to the end of the file.
    const uint64_t end = boundedByParameters ? runHeader.scanParametersAddress : file.size();
    if (start > file.size() || end > file.size())
        file.fail("the scan events (offset " + std::to_string(start) + ") lie beyond the end of the file (" +
                  std::to_string(file.size()) + " bytes)");
    std::vector<uint8_t> block;
    // At most 4 + count × 4096 bytes are read; 10 scans cap the block at 40964 bytes even when the
    // region reaches the end of a large file.
    file.read(start, std::min(end - start, 4 + count * largestEvent), block, "the scan events");
    FinniganBytes bytes(file, "the scan events", start, block.data(), block.size());
    bytes.u32();  // a count up to version 63; the run header's count serves every version
    std::vector<FinniganScanEvent> events;
    events.reserve(count);
    for (uint32_t position = 0; position < count; ++position)
        events.push_back(readEvent(bytes, layout, runHeader.firstScan + position));
    // fileOffset is where parsing stopped, so any difference means the events were read with the
    // wrong sizes.
    if (boundedByParameters && bytes.fileOffset() != end)
        bytes.fail("the events end at offset " + std::to_string(bytes.fileOffset()) +
                   ", not where the scan parameters start (" + std::to_string(end) + ")");
    return events;
}

}  // namespace vemo
