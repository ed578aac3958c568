/*
 * Reads the fixed-size scan index entries, one per scan, checks that each entry carries its own
 * position, and turns each entry's data offset into an absolute file offset checked against the
 * file's size.
 */
#include "platform/vemo/finnigan_scan_index.h"

#include "platform/vemo/finnigan_bytes.h"

#include <cmath>

namespace vemo {

namespace {

// The data packet header alone is 40 bytes.
constexpr uint32_t smallestPacket = 40;

FinniganScanIndexEntry readEntry(FinniganBytes& bytes, const FinniganLayout& layout, uint32_t position)
{
    const uint64_t start = bytes.position();
    FinniganScanIndexEntry entry;
    // The 32-bit offset is read in every layout; with wide addresses a 64-bit offset stored later
    // in the entry is used instead.
    const uint64_t narrowOffset = bytes.u32();
    if (bytes.u32() != position)
        bytes.fail("entry " + std::to_string(position) + " does not carry its own position");
    bytes.skip(2 + 2 + 4 + 4);  // scan event, segment, next entry, scan kind
    entry.dataSize = bytes.u32();
    entry.retentionTime = bytes.f64();
    entry.totalIonCurrent = bytes.f64();
    entry.basePeakIntensity = bytes.f64();
    entry.basePeakMz = bytes.f64();
    entry.lowMz = bytes.f64();
    entry.highMz = bytes.f64();
    entry.dataOffset = layout.wideAddresses ? bytes.u64() : narrowOffset;
    // Seeking past the entry's full size skips trailing fields, so the next entry always starts
    // scanIndexEntrySize bytes after this one.
    bytes.seek(start + layout.scanIndexEntrySize);
    if (!std::isfinite(entry.retentionTime))
        bytes.fail("entry " + std::to_string(position) + " has no retention time");
    return entry;
}

}  // namespace

std::vector<FinniganScanIndexEntry> readScanIndex(FinniganFile& file, const FinniganLayout& layout,
                                                  const FinniganRunHeader& runHeader)
{
    const uint32_t count = runHeader.scanCount();
    std::vector<uint8_t> block;
    file.read(runHeader.scanIndexAddress, uint64_t(count) * layout.scanIndexEntrySize, block, "the scan index");
    FinniganBytes bytes(file, "the scan index", runHeader.scanIndexAddress, block.data(), block.size());
    std::vector<FinniganScanIndexEntry> entries;
    entries.reserve(count);
    for (uint32_t position = 0; position < count; ++position) {
        FinniganScanIndexEntry entry = readEntry(bytes, layout, position);
        // Offsets are relative to the data address: 1000 + 200 gives 1200; a sum that wraps past
        // 64 bits ends up below dataAddress and is caught below.
        const uint64_t offset = runHeader.dataAddress + entry.dataOffset;
        // A packet smaller than its 40-byte header cannot be decoded.
        if (entry.dataSize < smallestPacket || offset < runHeader.dataAddress || !file.holds(offset, entry.dataSize))
            file.fail("the data packet of scan " + std::to_string(runHeader.firstScan + position) + " (" +
                      std::to_string(entry.dataSize) + " bytes at offset " + std::to_string(offset) +
                      ") does not lie inside the file (" + std::to_string(file.size()) + " bytes)");
        entry.dataOffset = offset;
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace vemo
