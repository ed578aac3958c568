// The converter's optional requests: the UV spectra before the mass spectra, and the drift-time
// alignment after them. Their failures are logged and end only their own wait; the conversion goes on
// without what they would have added.
#include "diag/log.h"
#include "json/strict_json_parser.h"
#include "readers/waters/protobuf/waters_protobuf_converter_private.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace orvo {

namespace {

constexpr unsigned long kUvRetryPauseMs = 500;
// Ion-mobility instruments have a few hundred drift bins; a stream claiming far more would make an
// alignment request of gigabytes.
constexpr int kMaxDriftBins = 10000;

bool isRetriedUvError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ProtocolInvalidOperationError || error == QNetworkReply::InternalServerError ||
           error == QNetworkReply::UnknownNetworkError;
}

// The spectrum-info list goes to standard output for the user, with the access token blanked should the
// server have put it there.
void printSpectrumInfos(QByteArray body, const QString& token)
{
    if (!token.isEmpty()) {
        body.replace(token.toUtf8(), "***");
        body.replace(token.toLatin1(), "***");
    }
    body.append('\n');
    std::fwrite(body.constData(), 1, std::size_t(body.size()), stdout);
    std::fflush(stdout);
}

}  // namespace

// --- UV spectra ------------------------------------------------------------------------------------

void WatersProtobufConverter::Private::readUvSpectra()
{
    uv.countingPass = true;
    send(requests->spectrumInfos(), &WatersProtobufConverter::onGetUvSpectrumFinished);
    wait();
    if (!uv.available)
        return;
    uv.decide(uvMsRatio, totalScans);
    uv.countingPass = false;
    // The data pass starts again from the first spectrum.
    uv.skip = 0;
    send(requests->spectrumInfos(), &WatersProtobufConverter::onGetUvSpectrumFinished);
    wait();
}

void WatersProtobufConverter::Private::sendUvPage()
{
    send(requests->uvPage(uv.spectrumInfoId, uv.skip, uv.pageSize), &WatersProtobufConverter::onScanGetUvFinished);
}

void WatersProtobufConverter::Private::spectrumInfosFinished()
{
    QNetworkReply* finished = takeReply();
    uv.spectrumInfoId.clear();
    if (finished->error() != QNetworkReply::NoError) {
        logNetworkError(*finished);
    } else {
        const QByteArray body = finished->readAll();
        printSpectrumInfos(body, request.token);
        JsonParseFailure failure;
        const QJsonArray infos = parseStrictJson(body, failure).object().value(QStringLiteral("value")).toArray();
        for (const QJsonValue& info : infos) {
            // The last photodiode-array entry wins.
            if (info.toObject().value(QStringLiteral("name")).toString().contains(QLatin1String("PDA")))
                uv.spectrumInfoId = info.toObject().value(QStringLiteral("id")).toVariant().toString();
        }
    }
    if (uv.spectrumInfoId.isEmpty()) {
        uv.available = false;
        endWait();
        return;
    }
    uv.firstReply = true;
    uv.skip = 0;
    sendUvPage();
}

void WatersProtobufConverter::Private::uvPageFinished()
{
    QNetworkReply* finished = takeReply();
    if (finished->error() != QNetworkReply::NoError) {
        logNetworkError(*finished);
        if (isRetriedUvError(finished->error()) && uv.retryBudget > 0) {
            QThread::msleep(kUvRetryPauseMs);
            --uv.retryBudget;
            sendUvPage();
        } else {
            endWait();
        }
        return;
    }
    uv.retryBudget = UvPaging::kRetryBudget;
    uv.skip += uv.step;
    JsonParseFailure failure;
    const QJsonArray spectra =
        parseStrictJson(finished->readAll(), failure).object().value(QStringLiteral("value")).toArray();
    if (uv.firstReply) {
        uv.firstReply = false;
        // A negative total is no number of spectra: it counts as unknown (and stays out of the paging
        // arithmetic, where the smallest int divided by a ratio of -1 would overflow).
        if (!spectra.isEmpty())
            uv.total = std::max(spectra.first().toObject().value(QStringLiteral("totalNumberOfSpectra")).toInt(-1), -1);
    }
    if (uv.countingPass) {
        endWait();
        return;
    }
    log(kelt::log::INFO, QStringLiteral("uv scan read:%1").arg(uv.skip));
    if (uv.total == -1) {
        log(kelt::log::ERROR, "unable to read UV data");
        endWait();
        return;
    }
    for (const QJsonValue& spectrum : spectra)
        uv.collected.append(spectrum);
    // An empty page before the announced total means the server has no more: asking on would only
    // repeat empty pages up to a total that may be anything.
    const bool ranOut = spectra.isEmpty() && uv.total - uv.skip >= 1;
    if (ranOut)
        log(kelt::log::WARNING, QStringLiteral("The UV page at $skip=%1 is empty although %2 spectra were announced; "
                                               "the UV spectra end there")
                                    .arg(uv.skip - uv.step)
                                    .arg(uv.total));
    if (uv.total - uv.skip < 1 || ranOut) {
        buildUvScanGroup(uv, uvMsRatio, totalScans, *acquisition);
        endWait();
    } else {
        sendUvPage();
    }
}

// --- Drift-time alignment --------------------------------------------------------------------------

void WatersProtobufConverter::Private::requestAlignment(UnifiEnergy energy)
{
    if (scans->driftBinCount() > kMaxDriftBins) {
        log(kelt::log::ERROR, QStringLiteral("No drift-time alignment: the spectra claim %1 drift bins, more than %2")
                                  .arg(scans->driftBinCount())
                                  .arg(kMaxDriftBins));
        endWait();
        return;
    }
    alignment = makeDriftAlignmentQuery(scans->driftBinCount(), scans->lowestMz(), scans->highestMz());
    const QByteArray body = driftAlignmentBody(alignment, energy);
    send(requests->driftAlignment(),
         energy == UnifiEnergy::Low ? &WatersProtobufConverter::onLowConvertAlignedBin
                                    : &WatersProtobufConverter::onHighConvertAlignedBin,
         &body);
}

void WatersProtobufConverter::Private::alignmentFinished(UnifiEnergy energy)
{
    QNetworkReply* finished = takeReply();
    if (finished->error() != QNetworkReply::NoError) {
        if (energy == UnifiEnergy::Low && finished->error() == QNetworkReply::ProtocolInvalidOperationError)
            log(kelt::log::INFO, "No Ion mobility data in sample results");
        else
            logNetworkError(*finished,
                            energy == UnifiEnergy::Low ? QStringLiteral("onLowConvertAlignedBin ") : QString());
        endWait();
        return;
    }
    DriftTimeTables& tables = energy == UnifiEnergy::Low ? lowDriftTimes : highDriftTimes;
    const QString problem = readDriftTimes(finished->readAll(), alignment, scans->driftBinCount(), tables);
    if (!problem.isEmpty()) {
        log(kelt::log::ERROR, problem);
        endWait();
        return;
    }
    if (energy == UnifiEnergy::Low)
        requestAlignment(UnifiEnergy::High);
    else
        endWait();
}

}  // namespace orvo
