/*
 * Maps a recorded model name to an InstrumentModel code. The name is normalised and looked up in a
 * fixed table that is built on first use and shared afterwards. Normalising makes " Orbitrap
 * Velos Pro " match the key "orbitrap velos pro". Any name absent from the table gives Unknown.
 */
#include "platform/vemo/finnigan_instrument_models.h"

#include "platform/vemo/vemo_codes.h"

#include <cctype>
#include <map>

namespace vemo {

namespace {

// Lower case, blanks trimmed and runs of blanks made one.
std::string normalised(const std::string& name)
{
    std::string out;
    for (char c : name) {
        // Any run of blanks becomes one space, and a leading run adds none because out is still
        // empty then.
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            // The cast to unsigned char keeps tolower defined for bytes above 0x7F when char is
            // signed.
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // At most one trailing space can remain, since runs were already collapsed to one.
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Models without a code of their own take the code of their family's nearest model, which sorts them
// into the same device (Orbitrap, ion trap).
const std::map<std::string, int>& modelCodes()
{
    using namespace InstrumentModel;
    // Keys must already be in normalised form (lower case, single spaces), or no name can ever
    // match them.
    static const std::map<std::string, int> codes = {
        {"ltq orbitrap", LTQOrbitrap},
        {"ltq orbitrap discovery", LTQOrbitrap},
        {"ltq orbitrap xl", LTQOrbitrapXL},
        {"ltq orbitrap xl etd", LTQOrbitrapXL},
        {"ltq orbitrap velos", LTQOrbitrapVelos},
        {"ltq orbitrap velos pro", LTQOrbitrapVelos},
        {"orbitrap velos pro", LTQOrbitrapVelos},
        {"ltq orbitrap elite", OrbitrapElite},
        {"orbitrap elite", OrbitrapElite},
        {"ltq", LTQ},
        {"ltq xl", LTQXL},
        {"exactive", Exactive},
        {"exactive plus", Exactive},
        {"q exactive", QExactive},
        {"q exactive orbitrap", QExactive},
        {"q exactive hf", QExactive},
        {"q exactive hf orbitrap", QExactive},
        {"q exactive hf-x", QExactive},
        {"q exactive hf-x orbitrap", QExactive},
        {"q exactive uhmr", QExactive},
        {"q exactive plus", QExactivePlus},
        {"q exactive plus orbitrap", QExactivePlus},
        {"orbitrap fusion", OrbitrapFusion},
        {"orbitrap fusion lumos", OrbitrapFusionLumos},
        {"orbitrap eclipse", OrbitrapFusionLumos},
        {"orbitrap ascend", OrbitrapFusionLumos},
        {"ltq velos", LTQVelos},
        {"tsq quantum", TSQQuantum},
        {"tsq quantum access", TSQQuantum},
        {"tsq quantum ultra", TSQQuantum},
        {"tsq vantage", TSQVantage},
        {"tsq quantiva", TSQQuantiva},
        {"lcq", LCQ},
        {"lcq deca", LCQDeca},
        {"lcq deca xp", LCQDecaXP},
        {"lcq deca xp plus", LCQDecaXP},
        {"lcq fleet", LCQFleet},
        {"lxq", LXQ},
        {"ltq ft", LTQFT},
        {"ltq ft ultra", LTQFTUltra},
        {"velos pro", VelosPro},
        {"ltq velos pro", VelosPro},
        {"orbitrap exploris 120", OrbitrapExploris},
        {"orbitrap exploris 240", OrbitrapExploris},
        {"orbitrap exploris 480", OrbitrapExploris},
        {"orbitrap exploris mx", OrbitrapExploris},
        {"orbitrap astral", OrbitrapExploris},
    };
    return codes;
}

}  // namespace

int instrumentModelCode(const std::string& modelName)
{
    // Matching is exact after normalising; punctuation such as the hyphen in "hf-x" must appear as
    // in the key.
    const auto found = modelCodes().find(normalised(modelName));
    return found == modelCodes().end() ? InstrumentModel::Unknown : found->second;
}

}  // namespace vemo
