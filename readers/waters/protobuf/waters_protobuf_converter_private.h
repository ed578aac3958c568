// The state of a WatersProtobufConverter, shared by the files that hold its reply handlers: the
// settings it keeps, and everything one conversion sets up and the handlers carry on.
#pragma once

#include "processing/scan_group_signal_filter.h"
#include "readers/waters/protobuf/drift_alignment.h"
#include "readers/waters/protobuf/spectra_scan_builder.h"
#include "readers/waters/protobuf/temporary_spectra_file.h"
#include "readers/waters/protobuf/unifi_requests.h"
#include "readers/waters/protobuf/uv_spectra.h"
#include "readers/waters/protobuf/waters_protobuf_converter.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <exception>
#include <memory>
#include <vector>

namespace orvo {

// What one energy's spectra download keeps.
struct SpectraDownload {
    std::unique_ptr<TemporarySpectraFile> file;
    int skip = 0;      // sum of the packet sizes asked so far
    int pageSkip = 0;  // $skip of the page last asked
    int retries = 0;   // of the current page
};

// A reply handler of the converter; the slot that receives a request's finished signal.
using ReplyHandler = void (WatersProtobufConverter::*)();

struct WatersProtobufConverter::Private {
    explicit Private(WatersProtobufConverter& converter)
        : owner(converter), network(new QNetworkAccessManager(&converter))
    {
    }

    // Sends `request` (a POST when `body` is given) and connects its reply to `handler`.
    void send(const QNetworkRequest& request, ReplyHandler handler, const QByteArray* body = nullptr);
    // Runs the event loop until a handler ends the wait; then throws again what a handler threw.
    void wait();
    void endWait();
    // The reply of the request that just finished; it is deleted once the event loop gets to it.
    QNetworkReply* takeReply();
    // Runs a handler's work. Exceptions must not cross Qt's event loop: one thrown here ends the wait
    // and is thrown again by wait().
    template <typename Work>
    void guarded(Work work);

    void sendSpectraPage(UnifiEnergy energy);
    void spectraPageFinished(UnifiEnergy energy);
    void retryOrGiveUp(UnifiEnergy energy);
    bool beyondTheCount(UnifiEnergy energy, const QByteArray& page) const;
    void spectraComplete(UnifiEnergy energy);
    void requestAlignment(UnifiEnergy energy);
    void alignmentFinished(UnifiEnergy energy);
    void readUvSpectra();
    void sendUvPage();
    void spectrumInfosFinished();
    void uvPageFinished();
    SpectraDownload& download(UnifiEnergy energy) { return energy == UnifiEnergy::Low ? low : high; }
    const SpectraDownload& download(UnifiEnergy energy) const { return energy == UnifiEnergy::Low ? low : high; }

    WatersProtobufConverter& owner;

    // Settings.
    int32_t uvMsRatio = 0;
    bool keepProfile = false;
    double scanRateBase = 0.0;
    double scanRateLogCoefficient = 0.0;
    int transferTimeout = 5 * 60 * 1000;
    ScanGroupSignalFilter signalFilter;

    // Waiting for replies: at most one request is outstanding.
    QNetworkAccessManager* network;
    QEventLoop loop;
    QNetworkReply* reply = nullptr;
    bool waitEnded = false;
    std::exception_ptr handlerFailure;  // thrown inside a handler, thrown again once the wait is over

    // The conversion under way.
    Request request;
    nolda::Acquisition* acquisition = nullptr;
    std::unique_ptr<UnifiRequests> requests;
    std::unique_ptr<SpectraScanBuilder> scans;
    SpectraDownload low;
    SpectraDownload high;
    bool fetchFailed = false;  // the count or a spectra page could not be fetched
    int totalScans = 0;
    bool countRead = false;  // the count answered with a number: pages beyond it must be empty
    unsigned int position = 0;
    UvPaging uv;
    DriftAlignmentQuery alignment;
    DriftTimeTables lowDriftTimes;
    DriftTimeTables highDriftTimes;
};

template <typename Work>
void WatersProtobufConverter::Private::guarded(Work work)
{
    try {
        work();
    } catch (...) {
        handlerFailure = std::current_exception();
        if (reply) {
            reply->disconnect(&owner);
            reply->abort();
            takeReply();
        }
        endWait();
    }
}

// "Network error: <code> - <text>" with the reply's error, after `prefix`.
void logNetworkError(const QNetworkReply& reply, const QString& prefix = QString());

}  // namespace orvo
