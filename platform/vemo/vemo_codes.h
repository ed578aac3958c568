// The codes the Thermo access library hands out with a scan and for the instrument. Readers map them
// onto their own vocabulary; backends produce them from what the file holds.
#pragma once

namespace vemo {

// What kind of points a scan's arrays hold.
namespace DataKind {
enum : int { Profile = 0, Centroid = 1 };
}

namespace Polarity {
enum : int { Unknown = 0, Positive = 1, Negative = 2, Both = 3 };
}

namespace Analyzer {
enum : int { Unknown = 0, IonTrap = 1, TripleQuad = 2, SingleQuad = 3, TOF = 4, FTMS = 5, Sector = 6 };
}

namespace Ionization {
enum : int {
    Unknown = 0,
    EI = 1,
    CI = 2,
    FAB = 3,
    ESI = 4,
    APCI = 5,
    NSI = 6,
    TSP = 7,
    FD = 8,
    MALDI = 9,
    GD = 10,
    MsChip = 11
};
}

// Scan modes; 1 is a scan whose mode the file does not say.
namespace ScanType {
enum : int { Unknown = 1, Full = 2, SIM = 3, SRM = 4, CRM = 5, Zoom = 6, Q1MS = 7, Q3MS = 8 };
}

namespace Activation {
enum : int { None = 0, CID = 1, MPD = 2, ECD = 3, PQD = 4, ETD = 5, HCD = 6, SA = 7, PTR = 8 };
}

// Instrument models. Readers sort them into families: Orbitrap (1-4, 7-11, 24), ion trap (5, 6, 12,
// 16-23) and third-party Q-TOF (25, 26); every other code is a model a reader does not know.
namespace InstrumentModel {
enum : int {
    Unknown = 0,
    LTQOrbitrap = 1,
    LTQOrbitrapXL = 2,
    LTQOrbitrapVelos = 3,
    OrbitrapElite = 4,
    LTQ = 5,
    LTQXL = 6,
    Exactive = 7,
    QExactive = 8,
    QExactivePlus = 9,
    OrbitrapFusion = 10,
    OrbitrapFusionLumos = 11,
    LTQVelos = 12,
    TSQQuantum = 13,
    TSQVantage = 14,
    TSQQuantiva = 15,
    LCQ = 16,
    LCQDeca = 17,
    LCQDecaXP = 18,
    LCQFleet = 19,
    LXQ = 20,
    LTQFT = 21,
    LTQFTUltra = 22,
    VelosPro = 23,
    OrbitrapExploris = 24,
    QTof = 25,
    QTofPremier = 26
};
}

}  // namespace vemo
