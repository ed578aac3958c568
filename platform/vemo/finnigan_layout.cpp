/*
 * Builds the layout for a format version. forVersion refuses any version missing from
 * knownVersionList, then derives each size from thresholds on the version number. knownVersions
 * renders the same list for error texts.
 */
#include "platform/vemo/finnigan_layout.h"

namespace vemo {

namespace {

constexpr uint32_t knownVersionList[] = {57, 60, 62, 63, 64, 66};

uint32_t preambleSizeOf(uint32_t version)
{
    // Example: 57 and 60 give 80, 62 gives 120, 63 and 64 give 128, and 66 gives 136.
    if (version <= 60)
        return 80;
    if (version == 62)
        return 120;
    if (version <= 64)
        return 128;
    return 136;
}

}  // namespace

std::optional<FinniganLayout> FinniganLayout::forVersion(uint32_t version)
{
    bool known = false;
    for (uint32_t v : knownVersionList)
        known = known || v == version;
    if (!known)
        return std::nullopt;

    FinniganLayout layout;
    layout.version = version;
    layout.wideAddresses = version >= 64;
    layout.longSequenceRow = version >= 60;
    // Example: 63 gives preamble 804, run header 7408 and index entries of 72 bytes; 66 gives
    // 1856, 7576 and 88.
    layout.rawFileInfoPreambleSize = version < 64 ? 804 : version == 64 ? 1840 : 1856;
    layout.runHeaderSize = version < 64 ? 7408 : 7576;
    layout.scanIndexEntrySize = version < 64 ? 72 : version == 64 ? 80 : 88;
    layout.scanEventPreambleSize = preambleSizeOf(version);
    layout.reactionsExtraBytes = version >= 66 ? 24 : 0;
    layout.scanEventClosingWords = version >= 66 ? 3 : 2;
    return layout;
}

std::string FinniganLayout::knownVersions()
{
    std::string list;
    for (uint32_t v : knownVersionList)
        list += (list.empty() ? "" : ", ") + std::to_string(v);
    return list;
}

}  // namespace vemo
