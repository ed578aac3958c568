/*
 * Decides from the device text how a document stores ion mobility, and turns a mobility chunk's
 * bounds into one scan's value. It also gives the quantity's name and unit for display.
 */
#include "tools/doc/mobility.h"

#include <cmath>

namespace doctool {

MobilityKind mobilityKindOf(const std::string& device)
{
    // rfind with position 0 is a prefix test. "Bruker timsTOF" gives inverse reduced mobility,
    // while "bruker" in lower case gives drift time.
    return device.rfind("Bruker", 0) == 0 ? MobilityKind::InverseReducedMobility : MobilityKind::DriftTime;
}

std::optional<double> chunkMobility(MobilityKind kind, const std::string& chunkType, double chunkMin, double chunkMax)
{
    // A NaN or infinite upper bound gives no value, as does any chunk whose type is not "IM".
    if (chunkType != "IM" || !std::isfinite(chunkMax))
        return std::nullopt;
    if (kind == MobilityKind::InverseReducedMobility)
        return chunkMax > 0 ? std::optional<double>(1.0 / chunkMax) : std::nullopt;
    // An unset chunk keeps the schema's default of -1.0 at both ends.
    return chunkMax >= 0 && chunkMin >= 0 ? std::optional<double>(chunkMax) : std::nullopt;
}

const char* mobilityQuantityText(MobilityKind kind)
{
    return kind == MobilityKind::InverseReducedMobility ? "1/K0" : "drift time";
}

const char* mobilityUnitText(MobilityKind kind)
{
    return kind == MobilityKind::InverseReducedMobility ? "V·s/cm²" : "ms";
}

}  // namespace doctool
