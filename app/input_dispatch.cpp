#include "app/input_dispatch.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The text after the first occurrence of `marker`, prefixed with the marker's key form.
bool keyAfterMarker(const QString& path, const QString& marker, const QString& keyPrefix, QString& key)
{
    const int at = path.indexOf(marker);
    if (at < 0)
        return false;
    key = keyPrefix + path.mid(at + marker.size());
    return true;
}

// Shell completion ends directory names with a separator ("run.d/"); the name before it is still the
// directory's own name, so its suffix still chooses the reader.
QString withoutTrailingSeparators(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator())))
        path.chop(1);
    return path;
}

}  // namespace

QString formatKey(const QString& inputPath)
{
    QString key;
    if (keyAfterMarker(inputPath, QStringLiteral(".wiff|"), QStringLiteral("wiff|"), key))
        return key;
    if (keyAfterMarker(inputPath, QStringLiteral(".wiff?"), QStringLiteral("wiff?"), key))
        return key;
    return QFileInfo(withoutTrailingSeparators(inputPath)).suffix();
}

InputKind chooseInputKind(const QString& inputPath, bool isDirectory, const RunSettings& settings)
{
    if (!settings.unifiId.isEmpty())
        return InputKind::UnifiSampleResult;
    const QString key = formatKey(inputPath);
    const bool hasBar = inputPath.contains(QLatin1Char('|'));
    if ((key == QLatin1String("RAW") || key == QLatin1String("raw")) && !isDirectory && !hasBar)
        return InputKind::ThermoRawFile;
    if (key == QLatin1String("raw") && (isDirectory || hasBar))
        return InputKind::WatersRawDirectory;
    if (key == QLatin1String("TXT"))
        return InputKind::MassLynxText;
    if (key == QLatin1String("txt"))
        return InputKind::XCaliburText;
    if (key == QLatin1String("csv"))
        return InputKind::CsvSpectra;
    if (key == QLatin1String("d"))
        return InputKind::BrukerDirectory;
    if (key.compare(QLatin1String("mzxml"), Qt::CaseInsensitive) == 0)
        return InputKind::MzXml;
    return InputKind::Unknown;
}
