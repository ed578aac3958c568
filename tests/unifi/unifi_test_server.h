// The stand-in UNIFI server (ventrel-unifi-server) run by a test: started on a free port of 127.0.0.1
// with a scenario the test describes, stopped when the test ends, and asked afterwards which requests it
// received. Also the small builders of scenario spectra.
#pragma once

#include "support/test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <stdexcept>

namespace unifitest {

// One scan of a spectrum: m/z values and intensities of the same length.
inline QJsonObject scan(const QVector<double>& mzs, const QVector<double>& intensities)
{
    QJsonArray mz;
    QJsonArray intensity;
    for (double value : mzs)
        mz.append(value);
    for (double value : intensities)
        intensity.append(value);
    return QJsonObject{{"mz", mz}, {"intensity", intensity}};
}

// An MSe spectrum (energy 1 low, 2 high; polarity 0 unknown, 1 negative, 2 positive).
inline QJsonObject mseSpectrum(double retentionTime, int energyLevel, int polarity, const QJsonArray& scans)
{
    return QJsonObject{
        {"retentionTime", retentionTime}, {"energyLevel", energyLevel}, {"polarity", polarity}, {"scans", scans}};
}

// A DDA spectrum (msType 1 MS1, 2 MS2).
inline QJsonObject ddaSpectrum(double retentionTime, double setMass, int msType, const QJsonArray& scans)
{
    return QJsonObject{{"retentionTime", retentionTime}, {"setMass", setMass}, {"msType", msType}, {"scans", scans}};
}

// `count` low-energy MSe spectra of one small profile peak each, a tenth of a minute apart.
inline QJsonArray lowEnergyRun(int count)
{
    QJsonArray spectra;
    for (int i = 0; i < count; ++i)
        spectra.append(
            mseSpectrum(0.1 * i, 1, 2, QJsonArray{scan({400.0, 400.01, 400.02, 400.03, 400.04}, {0, 50, 100, 50, 0})}));
    return spectra;
}

class Server {
public:
    // Writes `scenario` into `directory` and starts the server there, with `moreArguments` (such as
    // --tls); throws when it does not come up.
    Server(const QString& directory, const QJsonObject& scenario, const QStringList& moreArguments = {},
           int lifetimeSeconds = 120)
        : logPath_(QDir(directory).filePath("requests.jsonl"))
    {
        QFile::remove(logPath_);  // a server started earlier in the same folder kept its own requests there
        const QString scenarioPath = QDir(directory).filePath("scenario.json");
        QFile file(scenarioPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(scenario).toJson()) < 0)
            throw std::runtime_error("cannot write the scenario");
        file.close();
        process_.start(testsupport::toolPath("ventrel-unifi-server"),
                       QStringList{scenarioPath, "--log", logPath_, "--lifetime", QString::number(lifetimeSeconds)} +
                           moreArguments);
        if (!process_.waitForStarted(10000) || !process_.waitForReadyRead(10000))
            throw std::runtime_error("the test server did not start: " + process_.readAllStandardError().toStdString());
        const QByteArray line = process_.readLine().trimmed();
        port_ = line.mid(line.lastIndexOf(':') + 1).toInt();
        if (!line.startsWith("listening on") || port_ <= 0)
            throw std::runtime_error("unexpected first line from the test server: " + line.toStdString());
    }
    ~Server()
    {
        process_.kill();
        process_.waitForFinished(10000);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/unifi/v1").arg(port_); }

    // The requests received so far, in order, each as the server logged it (method, target, path,
    // query, headers, body).
    QVector<QJsonObject> requests() const
    {
        QVector<QJsonObject> requests;
        QFile file(logPath_);
        if (!file.open(QIODevice::ReadOnly))
            return requests;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty())
                requests.append(QJsonDocument::fromJson(line).object());
        }
        return requests;
    }

    // "METHOD path?decoded query" per request, with the path shortened to what follows the sample
    // result: "GET spectra/mass.mse?$filter=energyLevel eq 'Low'&$skip=0&$top=50".
    QStringList requestLines() const
    {
        QStringList lines;
        for (const QJsonObject& request : requests()) {
            const QString path = request.value("path").toString();
            QString line = request.value("method").toString() + ' ' + path.mid(path.indexOf(")/") + 2);
            const QString target = request.value("target").toString();
            const int query = target.indexOf('?');
            if (query >= 0)
                line += '?' + QUrl::fromPercentEncoding(target.mid(query + 1).toUtf8());
            lines << line;
        }
        return lines;
    }

private:
    QString logPath_;
    QProcess process_;
    int port_ = 0;
};

}  // namespace unifitest
