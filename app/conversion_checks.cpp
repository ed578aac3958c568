#include "app/conversion_checks.h"

#include "readers/text/bounding_box_loader.h"

#include <QFileInfo>
#include <QStringList>

namespace {

bool isAnalogChannelDigit(const QString& radioMeasurement)
{
    return radioMeasurement.size() == 1 && radioMeasurement[0] >= QLatin1Char('0') &&
           radioMeasurement[0] <= QLatin1Char('9');
}

}  // namespace

void checkOutputIsNotAnInput(const QString& outputPath, const QString& inputPath, const RunSettings& settings)
{
    // An output that does not exist yet cannot be any existing input.
    const QString output = QFileInfo(outputPath).canonicalFilePath();
    if (output.isEmpty())
        return;
    const QStringList inputs{inputPath, settings.radioMeasurement, settings.boundingBoxFile};
    for (const QString& input : inputs) {
        if (!input.isEmpty() && QFileInfo(input).canonicalFilePath() == output)
            throw QStringLiteral("The output file '%1' is the input '%2' itself; choose another output file")
                .arg(outputPath, input);
    }
}

void checkRadioMeasurement(const QString& radioMeasurement)
{
    if (radioMeasurement.isEmpty() || isAnalogChannelDigit(radioMeasurement))
        return;
    static const QStringList accepted{QStringLiteral("Measurement"), QStringLiteral("measurement"),
                                      QStringLiteral("csv"), QStringLiteral("txt")};
    if (!accepted.contains(QFileInfo(radioMeasurement).suffix()))
        throw QStringLiteral("Unsupported radio measurement file");
}

void loadBoundingBoxFile(RunSettings& settings)
{
    if (settings.boundingBoxFile.isEmpty())
        return;
    const QString error = orvo::loadBoundingBoxes(settings.boundingBoxFile, settings.boundingBoxes);
    if (!error.isEmpty())
        throw QStringLiteral("Unable to parse bounding box file: %1 '%2'").arg(settings.boundingBoxFile, error);
}
