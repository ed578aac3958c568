/*
 * Each checker first reads the QVariant as a finite double through readNumber, then applies its
 * own range rule. Any rejection goes through refuse, which throws a QString naming the file, the
 * column, the row and the value, or "empty" for a null value. checkMobilities walks a frame's K0
 * values and stops at the first bad one, reporting it as 1/K0.
 */
#include "readers/bruker/tdf_metadata_values.h"

#include <cmath>

namespace orvo {

namespace {

[[noreturn]] void refuse(const QVariant& value, const MetadataCell& cell, const QString& expected)
{
    const QString shown = value.isNull() ? QStringLiteral("empty") : QStringLiteral("'%1'").arg(value.toString());
    throw QStringLiteral("Unable to read '%1': %2 of %3 is %4, where %5 is expected")
        .arg(cell.file, QLatin1String(cell.column), cell.row, shown, expected);
}

// The number `value` holds, if it holds a finite one.
bool readNumber(const QVariant& value, double& number)
{
    bool ok = false;
    number = value.toDouble(&ok);
    // Null values, text that is not a number, NaN and infinities all come out false.
    return !value.isNull() && ok && std::isfinite(number);
}

}  // namespace

double metadataNumber(const QVariant& value, const MetadataCell& cell)
{
    double number = 0.0;
    if (!readNumber(value, number))
        refuse(value, cell, QStringLiteral("a number"));
    return number;
}

double metadataMagnitude(const QVariant& value, const MetadataCell& cell, bool positive)
{
    double number = 0.0;
    // The comparisons are negated so that the range tests reject any value that fails them. With
    // positive false, 0 is accepted.
    if (!readNumber(value, number) || (positive ? !(number > 0.0) : !(number >= 0.0)))
        refuse(value, cell, positive ? QStringLiteral("a positive number") : QStringLiteral("a number from 0 on"));
    return number;
}

uint32_t metadataCount(const QVariant& value, const MetadataCell& cell, uint32_t maximum)
{
    double number = 0.0;
    // With maximum 10, the value 3.5 fails the floor test and 11 fails the range test. The range
    // test happens before the cast, so the cast below cannot overflow.
    if (!readNumber(value, number) || !(number >= 0.0 && number <= maximum) || number != std::floor(number))
        refuse(value, cell, QStringLiteral("a whole number from 0 to %1").arg(maximum));
    return uint32_t(number);
}

void checkMobilities(const std::vector<double>& k0, int64_t frameId, const QString& file)
{
    for (std::size_t k = 0; k < k0.size(); ++k) {
        // Equal neighbours pass; only a drop is refused. For k0 = {1.2, 1.1} the check stops at
        // scan 1 and reports 1/K0 ≈ 0.909 after ≈ 0.833 at scan 0.
        if (!(k0[k] > 0.0) || !std::isfinite(k0[k]) || (k > 0 && k0[k] < k0[k - 1]))
            throw QStringLiteral(
                "Unable to read '%1': the mobility calibration of frame %2 gives 1/K0 = %3 at scan "
                "%4%5; 1/K0 must be positive and descend along the scans")
                .arg(file)
                .arg(frameId)
                .arg(1.0 / k0[k])
                .arg(k)
                .arg(k > 0 ? QStringLiteral(" after %1 at scan %2").arg(1.0 / k0[k - 1]).arg(k - 1) : QString());
    }
}

}  // namespace orvo
