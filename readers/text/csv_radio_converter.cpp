#include "readers/text/csv_radio_converter.h"

#include "diag/exceptions.h"
#include "diag/log.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <type_traits>
#include <vector>

namespace orvo {

namespace {

using Row = QStringList;

// The first of tab, comma and space that the line holds exactly once; a null character when none does.
QChar findSeparator(const QString& line)
{
    for (const QChar candidate : {QChar('\t'), QChar(','), QChar(' ')})
        if (line.count(candidate) == 1)
            return candidate;
    return QChar();
}

// Splits every line at the separator chosen on the first line; lines that do not split are skipped.
// Throws the failure text when the file cannot be read or has no separator.
std::vector<Row> readRows(const QString& path)
{
    std::vector<Row> rows;
    bool failed = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(kelt::log::ERROR, QStringLiteral("Unable to open radio file: '%1'").arg(path));
        failed = true;
    } else {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");  // also drops a byte order mark, which would spoil the first time
        QChar separator;
        for (bool first = true; !stream.atEnd(); first = false) {
            const QString line = stream.readLine();
            if (first) {
                separator = findSeparator(line);
                if (separator.isNull()) {
                    log(kelt::log::ERROR, QStringLiteral("Unable to find column separator for line '%1'").arg(line));
                    failed = true;
                    break;
                }
            }
            Row parts = line.split(separator, Qt::KeepEmptyParts);
            if (parts.size() < 2)
                continue;
            log(kelt::log::INFO, QStringLiteral("detected %1time: '%2' and count: '%3'")
                                     .arg(first ? QStringLiteral("first ") : QString(), parts[0], parts[1]));
            rows.push_back(std::move(parts));
        }
    }
    if (failed) {
        if (rows.empty())
            log(kelt::log::WARNING, "empty values");
        throw QStringLiteral("Unable to process CSV file: '%1'").arg(path);
    }
    return rows;
}

// The text as a finite number. "nan", "inf" and values beyond the type's range are not numbers here:
// a NaN time cannot be ordered among the trace's times (every later point would land on it), and an
// infinite count or time is no measurement.
template <typename T>
bool finiteNumber(const QString& text, T& value)
{
    bool ok = false;
    T parsed{};
    if constexpr (std::is_same_v<T, float>)
        parsed = text.toFloat(&ok);
    else
        parsed = text.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Decimal minutes ("2.5", anything that is not a number reads as 0) or minutes:seconds, where a single
// seconds character is read as tens ("2:3" is 2 min 30 s).
double minutesOf(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        double minutes = 0.0;
        finiteNumber(text, minutes);
        return minutes;
    }
    const QString minutesText = text.left(colon);
    double minutes = 0.0;
    if (!finiteNumber(minutesText, minutes))
        throw QStringLiteral("Unable to convert minutes column to number: '%1'").arg(minutesText);
    QString secondsText = text.mid(colon + 1);
    if (secondsText.size() == 1)
        secondsText += QLatin1Char('0');
    double seconds = 0.0;
    if (!finiteNumber(secondsText, seconds))
        throw QStringLiteral("Unable to convert seconds column to number: '%1'").arg(secondsText);
    return (minutes * 60.0 + seconds) / 60.0;
}

nolda::Trace traceOf(const std::vector<Row>& rows)
{
    nolda::Trace trace(QStringLiteral("Undefined"));
    for (const Row& row : rows) {
        if (row.size() < 2)
            throw QStringLiteral("File containing radio data should have at least 2 columns");
        const double time = minutesOf(row[0]);
        float count = 0.0f;
        if (!finiteNumber(row[1], count))
            throw QStringLiteral("Unable to convert count to number: '%1'").arg(row[1]);
        log(kelt::log::INFO, QStringLiteral("saving time: %1 and count: %2").arg(time).arg(count));
        trace.addPoint(time, count);
    }
    return trace;
}

}  // namespace

CSVRadioConverter::CSVRadioConverter(QObject* parent) : QObject(parent) {}

bool CSVRadioConverter::convert(const QString& path, nolda::TraceAcquisition& radio)
{
    radio.setName(path);
    try {
        const std::vector<Row> rows = readRows(path);
        if (rows.empty()) {
            // Only an empty file gets here (a first line with its separator always makes a row); say
            // so rather than fail without a word.
            log(kelt::log::ERROR, QStringLiteral("Radio file is empty: '%1'").arg(path));
            return false;
        }
        radio.appendTrace(traceOf(rows));
        return true;
    } catch (const Exception& e) {
        log(kelt::log::ERROR, e.what());
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
    }
    return false;
}

}  // namespace orvo
