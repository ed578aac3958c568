/*
 * Parses the file as strict JSON, walks the "PeaksBoundaries" array entry by entry, and files each
 * box first under its scan group and then under its m/z minimum in the caller's table. Each entry
 * is checked before it is stored, so the loop stops at the first faulty entry and reads nothing
 * after it.
 */
#include "readers/text/bounding_box_loader.h"

#include "json/strict_json_parser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace orvo {

namespace {

// A whole number that fits the id type; anything else (text, fractions, out of range) reads as 0.
int32_t wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The negated test also turns NaN away, and the bounds keep the cast below defined: 7.0 gives
    // 7, 7.5 gives 0, 3e9 gives 0.
    if (!(std::floor(number) == number) || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(number);
}

// A range is either unrestricted (0 to 0) or runs from a lower to a higher value.
QString checkRange(double minimum, double maximum)
{
    // The pair 0 and 0 passes as unrestricted, and 100 and 200 pass; 200 and 100, 5 and 5, or 0
    // and -1 all fail, because only the exact pair 0, 0 is exempt.
    if ((minimum != 0.0 || maximum != 0.0) && minimum >= maximum)
        return QStringLiteral("Invalid box size: %1 %2").arg(minimum, 0, 'g', 6).arg(maximum, 0, 'g', 6);
    return QString();
}

}  // namespace

QString loadBoundingBoxes(const QString& path, BoundingBoxTable& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Unable to open file");
    JsonParseFailure parseFailure;
    const QJsonDocument document = parseStrictJson(file.readAll(), parseFailure);
    // A null document is how parseStrictJson reports failure; its reason is then in parseFailure.
    if (document.isNull())
        return QStringLiteral("Unable to parse file, %1").arg(parseFailure.reason);
    if (!document.isObject())
        return QStringLiteral("Document is not an object");
    const QJsonValue boundaries = document.object().value(QStringLiteral("PeaksBoundaries"));
    if (!boundaries.isArray())
        return QStringLiteral("Unable to find PeaksBoundaries array");

    for (const QJsonValue& element : boundaries.toArray()) {
        const QJsonObject entry = element.toObject();  // not an object: an empty one
        BoundingBox box;
        box.mzMin = entry.value(QStringLiteral("minMZ")).toDouble(0.0);
        box.mzMax = entry.value(QStringLiteral("maxMZ")).toDouble(0.0);
        box.timeMin = entry.value(QStringLiteral("minRT")).toDouble(0.0);
        box.timeMax = entry.value(QStringLiteral("maxRT")).toDouble(0.0);
        const int32_t scanGroup = wholeNumber(entry.value(QStringLiteral("ScanGroup")));

        QString error = checkRange(box.mzMin, box.mzMax);
        if (error.isEmpty())
            error = checkRange(box.timeMin, box.timeMax);
        if (!error.isEmpty())
            return error;
        // A missing, fractional or out-of-range ScanGroup has already become 0, so it is refused
        // here as "Invalid ScanGroup Id: 0".
        if (scanGroup < 1)
            return QStringLiteral("Invalid ScanGroup Id: %1").arg(scanGroup);
        // operator[] creates the group and the m/z entry on first use, so boxes with the same
        // group and minimum m/z pile up in file order.
        table[scanGroup][box.mzMin].push_back(box);
    }
    return QString();
}

}  // namespace orvo
