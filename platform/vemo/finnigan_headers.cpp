#include "platform/vemo/finnigan_headers.h"

#include "platform/vemo/finnigan_bytes.h"
#include "platform/vemo/finnigan_error.h"

#include <algorithm>

namespace vemo {

namespace {

constexpr uint64_t fileHeaderSize = 1356;
constexpr uint16_t finniganMagic = 0xA101;
constexpr uint64_t signatureEnd = 20;  // the magic number, then "Finnigan" NUL-padded to 18 bytes
constexpr uint64_t versionOffset = 36;
constexpr uint64_t injectionDataSize = 64;
constexpr uint64_t autosamplerPreambleSize = 24;
// The sequence row and autosampler information are a few hundred bytes of texts; more than this before
// the raw-file information means the file is not laid out as the decoder expects.
constexpr uint64_t headTextsLimit = 1 << 20;
constexpr uint64_t sampleInfoSize = 592;
constexpr uint64_t runHeaderFileNamesSize = 13 * 520 + 2 * 8;
// Instrument descriptions are a handful of short texts.
constexpr uint64_t instrumentLimit = 1 << 16;

bool hasFinniganSignature(const FinniganFile& file, const std::vector<uint8_t>& start)
{
    if (start.size() < signatureEnd)
        return false;
    FinniganBytes bytes(file, "the file header", 0, start.data(), signatureEnd);
    return bytes.u16() == finniganMagic && bytes.fixedText(signatureEnd - 2) == "Finnigan";
}

void skipTexts(FinniganBytes& bytes, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.text();
}

// Sequence row (sample and method names) and autosampler information: only their length matters.
void skipSequenceRowAndAutosampler(FinniganBytes& bytes, const FinniganLayout& layout)
{
    bytes.skip(injectionDataSize);
    skipTexts(bytes, 13 + 3);
    bytes.u32();
    if (layout.longSequenceRow)
        skipTexts(bytes, 15);
    bytes.skip(autosamplerPreambleSize);
    skipTexts(bytes, 1);
}

std::vector<FinniganController> readControllerTable(FinniganBytes& preamble, const FinniganLayout& layout)
{
    // After the acquisition date (20 bytes): a word, the 32-bit data address, the controller count twice,
    // then one entry per controller: its type, a word and its run header address (32-bit entries of 12
    // bytes at 36, or 64-bit entries of 16 bytes at 816 from version 64).
    preamble.seek(28);
    const uint32_t count = preamble.u32();
    if (preamble.u32() != count)
        preamble.fail("its two controller counts differ");
    const uint64_t entrySize = layout.wideAddresses ? 16 : 12;
    preamble.seek(layout.wideAddresses ? 816 : 36);
    if (count == 0 || count > preamble.remaining() / entrySize)
        preamble.fail("a count of " + std::to_string(count) + " controllers");
    std::vector<FinniganController> controllers(count);
    for (FinniganController& controller : controllers) {
        controller.type = preamble.u32();
        preamble.u32();
        controller.runHeaderAddress = layout.wideAddresses ? preamble.u64() : preamble.u32();
    }
    return controllers;
}

void readWideAddresses(FinniganBytes& bytes, FinniganRunHeader& header)
{
    header.scanIndexAddress = bytes.u64();
    header.dataAddress = bytes.u64();
    bytes.skip(3 * 8);  // instrument log, error log, unknown
    header.scanEventsAddress = bytes.u64();
    header.scanParametersAddress = bytes.u64();
    bytes.skip(2 * 4);
}

}  // namespace

FinniganLayout readFileHeader(FinniganFile& file)
{
    std::vector<uint8_t> block;
    file.read(0, std::min<uint64_t>(file.size(), fileHeaderSize), block, "the file header");
    if (!hasFinniganSignature(file, block))
        throw FinniganError("'" + file.path() + "' is not a Thermo raw file: it does not start with the Finnigan " +
                            "signature");
    if (block.size() < fileHeaderSize)
        file.read(0, fileHeaderSize, block, "the file header");  // fails: the file ends within its header
    FinniganBytes bytes(file, "the file header", 0, block.data(), block.size());
    bytes.seek(versionOffset);
    const uint32_t version = bytes.u32();
    file.setVersion(version);
    const std::optional<FinniganLayout> layout = FinniganLayout::forVersion(version);
    if (!layout)
        file.fail("this format version is not understood (known versions: " + FinniganLayout::knownVersions() + ")");
    return *layout;
}

std::vector<FinniganController> readControllers(FinniganFile& file, const FinniganLayout& layout)
{
    std::vector<uint8_t> texts;
    const uint64_t available = file.size() - std::min(file.size(), fileHeaderSize);
    file.read(fileHeaderSize, std::min(available, headTextsLimit), texts, "the sequence row");
    FinniganBytes head(file, "the sequence row", fileHeaderSize, texts.data(), texts.size());
    skipSequenceRowAndAutosampler(head, layout);
    std::vector<uint8_t> preambleBytes;
    file.read(head.fileOffset(), layout.rawFileInfoPreambleSize, preambleBytes, "the raw-file information");
    FinniganBytes preamble(file, "the raw-file information", head.fileOffset(), preambleBytes.data(),
                           preambleBytes.size());
    return readControllerTable(preamble, layout);
}

FinniganRunHeader readRunHeader(FinniganFile& file, const FinniganLayout& layout, uint64_t address)
{
    std::vector<uint8_t> block;
    file.read(address, layout.runHeaderSize, block, "the run header");
    FinniganBytes bytes(file, "the run header", address, block.data(), block.size());
    FinniganRunHeader header;
    header.address = address;
    bytes.skip(8);
    header.firstScan = bytes.u32();
    header.lastScan = bytes.u32();
    bytes.skip(3 * 4);  // log lengths, unknown
    header.scanIndexAddress = bytes.u32();
    header.dataAddress = bytes.u32();
    bytes.skip(3 * 4 + 8);  // log addresses, unknown, maximum ion current
    header.lowMz = bytes.f64();
    header.highMz = bytes.f64();
    header.startTime = bytes.f64();
    header.endTime = bytes.f64();
    bytes.seek(sampleInfoSize + runHeaderFileNamesSize);
    header.scanEventsAddress = bytes.u32();
    header.scanParametersAddress = bytes.u32();
    header.scanEventCount = bytes.u32();
    bytes.skip(4 * 4);  // parameter count, segment count, unknown
    uint64_t ownAddress = bytes.u32();
    bytes.skip(2 * 4);
    if (layout.wideAddresses) {
        readWideAddresses(bytes, header);
        ownAddress = bytes.u64();
    }
    // A run header records its own address: a cheap proof that this is one.
    if (ownAddress != address)
        bytes.fail("it records its own address as " + std::to_string(ownAddress));
    if (header.lastScan + uint64_t(1) < header.firstScan)
        bytes.fail("its scans run from " + std::to_string(header.firstScan) + " to " + std::to_string(header.lastScan));
    return header;
}

FinniganInstrument readInstrument(FinniganFile& file, const FinniganLayout& layout, const FinniganRunHeader& runHeader)
{
    const uint64_t address = runHeader.address + layout.runHeaderSize;
    std::vector<uint8_t> block;
    file.read(address, std::min(instrumentLimit, file.size() - std::min(file.size(), address)), block,
              "the instrument description");
    FinniganBytes bytes(file, "the instrument description", address, block.data(), block.size());
    bytes.skip(8);
    const bool hasThirdName = bytes.u32() > 0;
    FinniganInstrument instrument;
    instrument.model = bytes.text();
    instrument.name = bytes.text();
    if (hasThirdName)
        bytes.text();
    instrument.serialNumber = bytes.text();
    instrument.softwareVersion = bytes.text();
    return instrument;
}

}  // namespace vemo
