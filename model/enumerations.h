// The model's classifications and their text forms, which are the vocabulary of the document.
// Each is a plain 32-bit integer; 0 means "not set" where such a value exists.
#pragma once

#include <QString>
#include <cstdint>

namespace nolda {

namespace Solution {
enum : int32_t { None = 0, Blank = 1, Parent = 2, Sample = 3 };
}
namespace Device {
enum : int32_t {
    None = 0, WatersQTof = 1, ThermoIonTrap = 2, ThermoOrbitrap = 3, AgilentQTof = 4, ABSciexTripleTof = 5,
    BrukerQTof = 6, AgilentTripleQuad = 7, Shimadzu = 8, WatersTripleQuad = 9, Mobilion = 10
};
}
namespace Mode {
enum : int32_t { None = 0, MSMS = 1, DDS = 2, MSE = 3, MRM = 4, Manual = 5, ListSample = 6 };
}
namespace Polarity {
enum : int32_t { None = 0, Positive = 1, Negative = 2, Both = 3 };
}
namespace Ionization {
enum : int32_t {
    None = 0, EI, CI, FAB, ESI, APCI, NSI, TSP, FD, MALDI, GD, MsChip, APPI, ICP, Jetstream, Mixed
};
}
namespace Activation {
enum : int32_t { None = 0, CID, MPD, ECD, PQD, ETD, HCD, SA, PTR };
}
namespace ScanType {
enum : int32_t { None = 0, Full, SIM, SRM, CRM, Z, Q1MS, Q3MS, PI };
}
namespace Analyzer {
enum : int32_t { None = 0, IT, TQ, SQ, TOF, FT, Sector };
}
namespace ScanGroupType {
enum : int32_t {
    Unknown = 0, MSMS = 1, DDS = 2, LowEnergyMS = 3, HighEnergyMS = 4, LockMass = 5, ChunkMzMS = 6,
    ChunkImLowEnergyMS = 7, ChunkImHighEnergyMS = 8, ChunkMzImMS = 9, MrmMS = 10, MrmMSMS = 11
};
}
namespace ChunkType {
enum : int32_t { None = 0, Unknown = 1, IM = 2, MZ = 3, Sonar = 4, MRM = 5 };
}

// Value -> text. Unknown values throw Abort ("Unexpected ...").
QString solutionText(int32_t value);
QString deviceText(int32_t value);
QString modeText(int32_t value);  // 1..6 only
QString polarityText(int32_t value);
QString ionizationText(int32_t value);
QString activationText(int32_t value);
QString scanTypeText(int32_t value);
QString analyzerText(int32_t value);
// These two never fail: unknown values give the empty text.
const QString& scanGroupTypeText(int32_t value);
const QString& chunkTypeText(int32_t value);

// Text -> value, exact and case-sensitive; "" gives 0. Unknown texts throw Abort.
int32_t solutionFromText(const QString& text);
int32_t deviceFromText(const QString& text);
int32_t modeFromText(const QString& text);

}  // namespace nolda
