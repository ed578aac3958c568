/*
 * Turns the access library's numeric codes into the model's values. Instrument model codes map by
 * range onto one of three devices. The other codes keep their value when they lie in the range the
 * model shares with the library and become 0 otherwise; scan types are also shifted down by one.
 */
#include "readers/thermo/thermo_codes.h"

#include "diag/log.h"
#include "model/enumerations.h"
#include "platform/vemo/vemo_codes.h"

namespace orvo {

namespace {

int32_t sameWithin(int code, int first, int last)
{
    // Both ends are inclusive, so a code equal to `first` or `last` keeps its value, and anything
    // outside the range, including a negative code, gives 0.
    return code >= first && code <= last ? code : 0;
}

}  // namespace

// Model codes by family, as the library numbers them (vemo::InstrumentModel).
int32_t deviceOfInstrumentModel(int modelCode)
{
    const auto within = [modelCode](int first, int last) { return modelCode >= first && modelCode <= last; };
    if (within(1, 4) || within(7, 11) || modelCode == 24)
        return nolda::Device::ThermoOrbitrap;
    if (within(5, 6) || modelCode == 12 || within(16, 23))
        return nolda::Device::ThermoIonTrap;
    if (within(25, 26))
        return nolda::Device::WatersQTof;
    log(kelt::log::WARNING, "Unexpected acquisition device, setting device to ORBITRAP");
    return nolda::Device::ThermoOrbitrap;
}

int32_t polarityOfCode(int code)
{
    return sameWithin(code, vemo::Polarity::Positive, vemo::Polarity::Both);
}

int32_t analyzerOfCode(int code)
{
    return sameWithin(code, vemo::Analyzer::IonTrap, vemo::Analyzer::Sector);
}

int32_t ionizationOfCode(int code)
{
    return sameWithin(code, vemo::Ionization::EI, vemo::Ionization::MsChip);
}

int32_t activationOfCode(int code)
{
    return sameWithin(code, vemo::Activation::CID, vemo::Activation::PTR);
}

int32_t scanTypeOfCode(int code)
{
    // A code in the library's range Full..Q3MS drops by one, so the library's full scan at 2
    // becomes the model's 1; a code outside that range gives 0, not a shifted value.
    return code >= vemo::ScanType::Full && code <= vemo::ScanType::Q3MS ? code - 1 : 0;
}

}  // namespace orvo
