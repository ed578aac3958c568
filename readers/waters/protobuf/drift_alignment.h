// Drift-time alignment of ion-mobility data. The spectra give drift-bin numbers only; the server turns
// (bin, m/z) pairs into aligned drift times. The reader asks, for every drift bin, about 1000 m/z values
// spread over the range it has seen, and keeps the answers as one table m/z -> drift time per bin. Those
// tables become the scan group's mobility chunks.
#pragma once

#include "readers/waters/protobuf/unifi_energy.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

namespace nolda {
class ScanGroup;
}

namespace orvo {

// Entry i asks for the drift time of bin bins[i] at m/z mzs[i].
struct DriftAlignmentQuery {
    std::vector<int> bins;
    std::vector<double> mzs;
};

// Per drift bin (from 0): m/z -> drift time.
using DriftTimeTables = std::vector<std::map<double, double>>;

// For each bin b = 0 … binCount−1 and j = 0 … 999: bin b at lowestMz + j·(highestMz − lowestMz)/1000.
DriftAlignmentQuery makeDriftAlignmentQuery(int binCount, double lowestMz, double highestMz);

// The JSON request body: {"energyLevel": "Low"|"High", "bins": [...], "mzs": [...]}.
QByteArray driftAlignmentBody(const DriftAlignmentQuery& query, UnifiEnergy energy);

// Reads the server's answer, a JSON object whose "value" holds one drift time per query entry, into one
// table per bin (`binCount` tables, replacing `tables`). Returns the reason when the answer cannot be
// used (not a JSON object, or a "value" of the wrong size), and then leaves `tables` alone.
QString readDriftTimes(const QByteArray& body, const DriftAlignmentQuery& query, int binCount, DriftTimeTables& tables);

// Replaces the group's chunks by one ion-mobility chunk per non-empty table (id bin + 1, from the
// smaller to the larger of the drift times at the table's lowest and highest m/z), and gives each such
// table to the group as the m/z list of that chunk.
void applyDriftTables(const DriftTimeTables& tables, nolda::ScanGroup& group);

}  // namespace orvo
