// Where a scan's ion mobility lives in a document: in the mobility chunk (type "IM") its scan refers
// to. timsTOF acquisitions (Bruker devices) store K0 bins as chunk windows, so a scan's inverse reduced
// mobility is 1 / the chunk's upper end; Waters drift-time acquisitions store each drift bin's time in
// milliseconds as both ends of the chunk.
#pragma once

#include <optional>
#include <string>

namespace doctool {

enum class MobilityKind { InverseReducedMobility, DriftTime };

MobilityKind mobilityKindOf(const std::string& device);

// The mobility of a scan in chunk (type, min, max), or nothing when the chunk is not a mobility
// chunk or holds no usable value.
std::optional<double> chunkMobility(MobilityKind kind, const std::string& chunkType, double chunkMin, double chunkMax);

// "1/K0" or "drift time", and the unit as plain text.
const char* mobilityQuantityText(MobilityKind kind);
const char* mobilityUnitText(MobilityKind kind);

}  // namespace doctool
