// Values of a timsTOF acquisition's metadata tables, checked as the reader takes them. Frames carry no
// checksum and SQLite keeps whatever type a writer stored, so a time written as text, a missing value or
// a number no instrument could have written (a negative m/z, a scan count in the billions) would turn
// into a silent 0 or nonsense in the document; each is refused with a message naming the file, the
// table and column, and the row.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace orvo {

// Where a value comes from, for the message: "Frames.Time of frame 12".
struct MetadataCell {
    const QString& file;
    const char* column;  // "Table.Column"
    QString row;         // "frame 12"
};

// A finite number.
double metadataNumber(const QVariant& value, const MetadataCell& cell);
// A finite number of at least 0, or above 0 when `positive`.
double metadataMagnitude(const QVariant& value, const MetadataCell& cell, bool positive);
// A whole number from 0 to `maximum`.
uint32_t metadataCount(const QVariant& value, const MetadataCell& cell, uint32_t maximum);

// The reduced mobilities K0 of a frame's scans, one per scan, must be positive and ascend with the
// scan number (1/K0 descends along the ramp); a calibration that makes them run the other way would
// give mobility slices with their bounds reversed or negative.
void checkMobilities(const std::vector<double>& k0, int64_t frameId, const QString& file);

}  // namespace orvo
