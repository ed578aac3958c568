// The scan events of a Thermo raw file: one per scan, in scan order, describing how the scan was made
// (polarity, MS order, analyzer, ionization, activation, the precursor reactions of a dependent scan,
// the scan window) and, for spectra stored as frequencies, the coefficients that turn a frequency into
// an m/z. Codes are kept as the file stores them; the named values below are the ones documented in
// docs/internals/thermo-raw.md.
#pragma once

#include "platform/vemo/finnigan_file.h"
#include "platform/vemo/finnigan_headers.h"
#include "platform/vemo/finnigan_layout.h"

#include <cstdint>
#include <vector>

namespace vemo {

enum class FinniganPolarity : uint8_t { Negative = 0, Positive = 1 };
enum class FinniganScanMode : uint8_t { Centroid = 0, Profile = 1 };
enum class FinniganScanType : uint8_t { Full = 0, Zoom = 1, SIM = 2, SRM = 3, CRM = 4, Q1 = 6, Q3 = 7 };
enum class FinniganIonization : uint8_t {
    EI = 0,
    CI = 1,
    FAB = 2,
    ESI = 3,
    APCI = 4,
    NSI = 5,
    TSP = 6,
    FD = 7,
    MALDI = 8,
    GD = 9
};
enum class FinniganActivation : uint8_t { HCD = 1, CID = 4 };
enum class FinniganAnalyzer : uint8_t { ITMS = 0, TQMS = 1, SQMS = 2, TOFMS = 3, FTMS = 4, Sector = 5 };

// One precursor isolation and fragmentation of a dependent scan.
struct FinniganReaction {
    double precursorMz = 0.0;
    double isolationWidth = 0.0;
    double collisionEnergy = 0.0;
};

struct FinniganScanEvent {
    FinniganPolarity polarity = FinniganPolarity::Positive;
    FinniganScanMode scanMode = FinniganScanMode::Centroid;
    uint8_t msOrder = 0;  // 1 for MS, 2 for MS/MS, ...; 0 when the file leaves it undefined
    FinniganScanType scanType = FinniganScanType::Full;
    bool dependent = false;
    FinniganIonization ionization = FinniganIonization::ESI;
    FinniganActivation activation = FinniganActivation::CID;
    FinniganAnalyzer analyzer = FinniganAnalyzer::ITMS;
    std::vector<FinniganReaction> reactions;  // one per generation, the first isolated from the MS1 scan
    double lowMz = 0.0;                       // scan window
    double highMz = 0.0;
    std::vector<double> conversion;  // frequency-to-m/z coefficients; empty when the scan stores m/z
};

// The run header's scan events, which must be one per scan.
std::vector<FinniganScanEvent> readScanEvents(FinniganFile& file, const FinniganLayout& layout,
                                              const FinniganRunHeader& runHeader);

}  // namespace vemo
