/*
 * Writes a Thermo RAW file holding `copies` copies of one source file's scans back to back, for
 * larger benchmark inputs. FinniganRawFile supplies the run header's addresses and checks the
 * layout, then the whole source is read into memory. The output is written in this order: the head
 * before the data (its run header pointer moved), the data block repeated, the run header section
 * with counts, end time and addresses moved, the scan index repeated with per-copy positions,
 * times and offsets, the scan events repeated, and everything from the scan parameters on,
 * verbatim. All values are read and written in host byte order.
 */
#include "concatenated_raw_file.h"

#include "platform/vemo/finnigan_raw_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace thermobench {

namespace {

// Run header fields of versions 64 and later (docs/internals/thermo-raw.md).
constexpr size_t lastScanAt = 12;
// These offsets are relative to the run header, since the patched slice starts at its address.
constexpr size_t endTimeAt = 80;
constexpr size_t scanEventCountAt = 7376;
constexpr size_t scanParameterCountAt = 7380;
// Seven 8-byte addresses at 7408 + 8i; the shifts array follows this order.
constexpr size_t wideAddressesAt = 7408;  // scan index, data, instrument log, error log, unknown, events, parameters
constexpr size_t ownAddressAt = 7472;
// The layout check relies on this: the scan index must be exactly scanCount × 88 bytes.
constexpr size_t scanIndexEntrySize = 88;

// Uses memcpy, so unaligned offsets work.
template <typename T>
T get(const std::vector<char>& bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

template <typename T>
void put(std::vector<char>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Half-open range [from, to).
std::vector<char> slice(const std::vector<char>& bytes, uint64_t from, uint64_t to)
{
    return std::vector<char>(bytes.begin() + long(from), bytes.begin() + long(to));
}

// The 64-bit run header address in the raw-file information, the one place before the data that holds it.
void moveRunHeaderPointer(std::vector<char>& head, uint64_t from, uint64_t to)
{
    // Scans forward from byte 1356 and rewrites only the first 8-byte word equal to the old
    // address. The run ends with an exception if no word matches.
    for (size_t at = 1356; at + 8 <= head.size(); ++at) {
        if (get<uint64_t>(head, at) == from) {
            put<uint64_t>(head, at, to);
            return;
        }
    }
    throw std::runtime_error("the run header address was not found in the raw-file information");
}

}  // namespace

void writeConcatenatedRawFile(const std::string& source, int copies, const std::string& output)
{
    const vemo::FinniganRawFile raw(source);
    const vemo::FinniganRunHeader& run = raw.runHeader();
    if (raw.version() < 64 || raw.controllerCount() != 1 || copies < 1)
        throw std::runtime_error("needs a version 64 or 66 file with one controller and at least one copy");
    // Every packet must end at or before the run header, so the block [dataAddress, address) holds
    // all data and can be copied whole.
    for (uint32_t scan = 1; scan <= raw.scanCount(); ++scan)
        if (raw.indexEntry(scan).dataOffset + raw.indexEntry(scan).dataSize > run.address)
            throw std::runtime_error("the data packets do not all lie before the run header");
    // The index, events and parameters must follow one another, because each is moved by a
    // computed shift rather than located anew.
    if (run.scanIndexAddress + uint64_t(raw.scanCount()) * scanIndexEntrySize != run.scanEventsAddress ||
        run.scanParametersAddress <= run.scanEventsAddress)
        throw std::runtime_error("the scan index, scan events and scan parameters do not follow each other");
    std::ifstream in(source, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    const uint64_t dataLength = run.address - run.dataAddress;
    // For example, 100 MB of data and 3 copies push the run header 200 MB later.
    const uint64_t runHeaderShift = dataLength * uint64_t(copies - 1);
    const uint32_t scans = raw.scanCount() * uint32_t(copies);
    // Each copy's times move by the run's length plus 0.01. For a run from 0 to 60, the third copy
    // starts at 120.02.
    const double span = run.endTime - run.startTime + 0.01;

    std::vector<char> head = slice(bytes, 0, run.dataAddress);
    moveRunHeaderPointer(head, run.address, run.address + runHeaderShift);

    // Run header and what follows it up to the scan index, with every address after the data moved.
    std::vector<char> middle = slice(bytes, run.address, run.scanIndexAddress);
    const uint64_t indexShift = runHeaderShift;
    // The events body, without its leading 4-byte count word, which is written only once.
    const uint64_t eventsLength = run.scanParametersAddress - run.scanEventsAddress - 4;
    const uint64_t newIndexSize = uint64_t(scans) * scanIndexEntrySize;
    const uint64_t oldIndexSize = uint64_t(raw.scanCount()) * scanIndexEntrySize;
    // The events move with the run header plus the larger index; for 1000 scans in 3 copies that
    // is 2000 × 88 = 176,000 more bytes.
    const uint64_t eventsShift = indexShift + newIndexSize - oldIndexSize;
    const uint64_t parametersShift = eventsShift + eventsLength * uint64_t(copies - 1);
    // For example, first scan 1 and 1000 scans in 3 copies give a last scan of 3000.
    put<uint32_t>(middle, lastScanAt, run.firstScan + scans - 1);
    // The end of the last copy: its start offset plus the original duration.
    put<double>(middle, endTimeAt, run.startTime + span * (copies - 1) + (run.endTime - run.startTime));
    put<uint32_t>(middle, scanEventCountAt, scans);
    put<uint32_t>(middle, scanParameterCountAt, scans);
    // Index, events and parameters get their own shifts; the two log addresses follow the run
    // header; data and the unknown slot stay put. A zero address is left at zero.
    const uint64_t shifts[7] = {indexShift, 0, runHeaderShift, runHeaderShift, 0, eventsShift, parametersShift};
    for (int i = 0; i < 7; ++i) {
        const uint64_t address = get<uint64_t>(middle, wideAddressesAt + 8 * i);
        if (address != 0)
            put<uint64_t>(middle, wideAddressesAt + 8 * i, address + shifts[i]);
    }
    put<uint64_t>(middle, ownAddressAt, run.address + runHeaderShift);

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(head.data(), long(head.size()));
    for (int copy = 0; copy < copies; ++copy)
        out.write(bytes.data() + run.dataAddress, long(dataLength));
    out.write(middle.data(), long(middle.size()));
    for (int copy = 0; copy < copies; ++copy) {
        // Each copy starts again from the original index entries.
        std::vector<char> index = slice(bytes, run.scanIndexAddress, run.scanIndexAddress + oldIndexSize);
        for (uint32_t i = 0; i < raw.scanCount(); ++i) {
            const size_t at = i * scanIndexEntrySize;
            // Positions count from 0 across all copies. Offset 4 gets the position, offset 12 the
            // position + 1, the double at 24 moves by span per copy, and the word at 72 by one
            // data block per copy.
            const uint32_t position = uint32_t(copy) * raw.scanCount() + i;
            put<uint32_t>(index, at + 4, position);
            put<uint32_t>(index, at + 12, position + 1);
            put<double>(index, at + 24, get<double>(index, at + 24) + span * copy);
            put<uint64_t>(index, at + 72, get<uint64_t>(index, at + 72) + dataLength * uint64_t(copy));
        }
        out.write(index.data(), long(index.size()));
    }
    // The 4-byte word before the events is written once, as in the source, and only the body after
    // it is repeated.
    const uint32_t eventCountWord = get<uint32_t>(bytes, run.scanEventsAddress);
    out.write(reinterpret_cast<const char*>(&eventCountWord), 4);
    for (int copy = 0; copy < copies; ++copy)
        out.write(bytes.data() + run.scanEventsAddress + 4, long(eventsLength));
    // From the scan parameters to the end of the file, copied once.
    out.write(bytes.data() + run.scanParametersAddress, long(bytes.size() - run.scanParametersAddress));
    // The stream's state is checked only once, after every write.
    if (!out)
        throw std::runtime_error("cannot write " + output);
}

}  // namespace thermobench
