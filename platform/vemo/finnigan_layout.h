// What changes with the format version of a Thermo raw file: the sizes and shapes of the structures the
// decoder reads. Only versions whose layout is publicly described are known (docs/internals/thermo-raw.md); any
// other version is refused rather than read with a guessed layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vemo {

struct FinniganLayout {
    uint32_t version = 0;
    // Stream addresses are 64-bit and kept in the run header proper (from 64); before, they are 32-bit
    // and kept in the run header's sample-information part.
    bool wideAddresses = false;
    // The sequence row ends with 15 more texts from version 60.
    bool longSequenceRow = false;
    uint32_t rawFileInfoPreambleSize = 0;
    uint32_t runHeaderSize = 0;
    uint32_t scanIndexEntrySize = 0;
    uint32_t scanEventPreambleSize = 0;
    // Version 66 keeps 24 more bytes after the precursor reactions of a dependent scan event, and 3
    // closing words instead of 2.
    uint32_t reactionsExtraBytes = 0;
    uint32_t scanEventClosingWords = 0;

    // The layout of `version`, or nothing when the version is not one the decoder knows.
    static std::optional<FinniganLayout> forVersion(uint32_t version);
    // The versions forVersion knows, for error texts: "57, 60, 62, 63, 64, 66".
    static std::string knownVersions();
};

}  // namespace vemo
