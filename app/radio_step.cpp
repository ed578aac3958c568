/*
 * Decides where a radio measurement is read from and runs the matching reader into the
 * acquisition's radio part.
 */
#include "app/radio_step.h"

#include "model/acquisition.h"
#include "readers/text/csv_radio_converter.h"
#include "readers/text/laura_raw_converter.h"

int radioAnalogChannel(const QString& radioMeasurement)
{
    bool ok = false;
    const uint channel = radioMeasurement.toUInt(&ok, 10);
    // "3" gives 3. "11" exceeds 10, and "-1", "" and "a.csv" fail toUInt, so all three of those
    // give -1.
    return ok && channel <= 10 ? static_cast<int>(channel) : -1;
}

RadioSource radioSourceOf(const QString& radioMeasurement, bool analogChannelInUse)
{
    // The name test comes first, so a ".csv" or ".txt" name is read as a file even when the main
    // reader uses an analog channel. A bare "3" with the channel in use gives None.
    if (radioMeasurement.endsWith(QLatin1String(".csv")) || radioMeasurement.endsWith(QLatin1String(".txt")))
        return RadioSource::CsvFile;
    if (!radioMeasurement.isEmpty() && !analogChannelInUse)
        return RadioSource::LauraFile;
    return RadioSource::None;
}

void addRadioTrace(nolda::Acquisition& acquisition, const QString& radioMeasurement, bool analogChannelInUse)
{
    bool converted = true;
    switch (radioSourceOf(radioMeasurement, analogChannelInUse)) {
        case RadioSource::None:
            return;
        case RadioSource::CsvFile: {
            orvo::CSVRadioConverter reader;
            converted = reader.convert(radioMeasurement, acquisition.radio());
            break;
        }
        case RadioSource::LauraFile: {
            orvo::LauraRawConverter reader;
            converted = reader.convert(radioMeasurement, acquisition.radio());
            break;
        }
    }
    if (!converted)
        throw QStringLiteral("Error during radio measurement file conversion");
}
