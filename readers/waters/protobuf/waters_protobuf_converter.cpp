/*
 * Runs a conversion from a UNIFI server or a local spectra file into an acquisition.
 * convertSampleResult resets the Private state, writes the header, and creates the scan builder.
 * Then either readLocalStream feeds one file to the builder, or downloadSampleResult runs its
 * chain: count, optional UV, low-energy pages into a temporary file, high-energy pages (MSe only),
 * then drift alignment. Each step sends one request, and wait() runs an event loop until a reply
 * handler calls endWait. After that, drift tables go to the first two groups, the last group is
 * filtered, and the mode subclass sets the group types.
 */
#include "readers/waters/protobuf/waters_protobuf_converter.h"

#include "diag/log.h"
#include "diag/progress.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "readers/waters/protobuf/waters_protobuf_converter_private.h"

#include <QDebug>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <functional>

namespace orvo {

namespace {

// The sample result id that reads a local spectra stream instead of asking a server.
const char* const kFileMode = "file";

// Spectra per page, shared by every reader of the process; only the retry rule changes it.
unsigned int packetSize = 50;
// packetSize is global, so growth from retries carries over to later pages and later conversions.
// It starts at 50 and grows by 10 per retry while it is below 200, so it tops out at 200.
constexpr unsigned int kPacketSizeGrowth = 10;
constexpr unsigned int kLargestGrownPacketSize = 200;
// Counted per page, because a successful page resets the count.
constexpr int kMaxPageRetries = 10;
constexpr unsigned long kRetryPauseMs = 1000;

QString energyName(UnifiEnergy energy)
{
    return energy == UnifiEnergy::Low ? QStringLiteral("low") : QStringLiteral("high");
}

}  // namespace

// Logs the numeric QNetworkReply error code followed by its text.
void logNetworkError(const QNetworkReply& reply, const QString& prefix)
{
    log(kelt::log::ERROR,
        prefix +
            QStringLiteral("Network error: %1 - %2").arg(QString::number(int(reply.error())), reply.errorString()));
}

// --- Waiting for replies ---------------------------------------------------------------------------

void WatersProtobufConverter::Private::send(const QNetworkRequest& request, ReplyHandler handler,
                                            const QByteArray* body)
{
    // The single `reply` field holds the one request in flight. A body selects POST, which is used
    // for alignment. Handlers are connected with `owner` as context, so they run as its member
    // functions.
    reply = body ? network->post(request, *body) : network->get(request);
    QObject::connect(reply, &QNetworkReply::finished, &owner, handler);
    QObject::connect(reply, &QNetworkReply::errorOccurred, &owner, &WatersProtobufConverter::onReplyError);
}

// If endWait ran before wait (a step that finished without a new request), no loop is started. The
// flag is reset for the next wait, and a stored handler failure is cleared as it is rethrown, so
// it surfaces exactly once.
void WatersProtobufConverter::Private::wait()
{
    if (!waitEnded)
        loop.exec();
    waitEnded = false;
    if (handlerFailure)
        std::rethrow_exception(std::exchange(handlerFailure, nullptr));
}

// The flag covers an endWait that comes before exec(): quit() on a loop that is not running does
// not stop a later exec().
void WatersProtobufConverter::Private::endWait()
{
    waitEnded = true;
    loop.quit();
}

// deleteLater lets the handler still read the reply, and clearing `reply` leaves the field free
// for the next send.
QNetworkReply* WatersProtobufConverter::Private::takeReply()
{
    QNetworkReply* finished = std::exchange(reply, nullptr);
    finished->deleteLater();
    return finished;
}

// --- Spectra pages ---------------------------------------------------------------------------------

void WatersProtobufConverter::Private::sendSpectraPage(UnifiEnergy energy)
{
    // pageSkip records the $skip of this page, and skip moves on by packetSize before sending. For
    // example, skip 0 with packet 50 asks for $skip=0&$top=50 and leaves skip at 50.
    SpectraDownload& spectra = download(energy);
    spectra.pageSkip = spectra.skip;
    spectra.skip += int(packetSize);
    send(requests->spectraPage(energy, spectra.pageSkip, int(packetSize)),
         energy == UnifiEnergy::Low ? &WatersProtobufConverter::onScanGetLowFinished
                                    : &WatersProtobufConverter::onScanGetHighFinished);
}

// An UnknownContentError is retried with a larger page; any other error ends the download.
void WatersProtobufConverter::Private::spectraPageFinished(UnifiEnergy energy)
{
    QNetworkReply* finished = takeReply();
    if (finished->error() != QNetworkReply::NoError) {
        logNetworkError(*finished);
        if (finished->error() == QNetworkReply::UnknownContentError) {
            retryOrGiveUp(energy);
        } else {
            fetchFailed = true;
            endWait();
        }
        return;
    }
    SpectraDownload& spectra = download(energy);
    spectra.retries = 0;
    const QByteArray body = finished->readAll();
    // Checked before writing, so a page beyond the count never reaches the temporary file.
    if (beyondTheCount(energy, body)) {
        fetchFailed = true;
        endWait();
        return;
    }
    // Pages are appended as they arrive; since each body is whole records, the file becomes one
    // continuous stream.
    if (spectra.file->file().write(body) != body.size()) {
        log(kelt::log::ERROR, "unable to write to temporary file");
        fetchFailed = true;
        endWait();
        return;
    }
    // The number logged is the $skip of the next page, not of this one.
    log(kelt::log::INFO, QStringLiteral("%1 energy scan read:%2").arg(energyName(energy)).arg(spectra.skip));
    // An empty page means the energy has no more spectra.
    if (body.isEmpty())
        spectraComplete(energy);
    else
        sendSpectraPage(energy);
}

// Since skip moved by the unchanged packetSize, subtracting it returns skip to pageSkip before the
// size grows. For example, pageSkip 100, skip 150, packet 50 becomes skip 100, packet 60, and the
// resend asks for $skip=100&$top=60. msleep blocks the thread, event loop included, for one
// second.
void WatersProtobufConverter::Private::retryOrGiveUp(UnifiEnergy energy)
{
    SpectraDownload& spectra = download(energy);
    if (spectra.retries >= kMaxPageRetries) {
        log(kelt::log::ERROR, QStringLiteral("Giving up on the %1 energy spectra page at $skip=%2 after %3 retries")
                                  .arg(energyName(energy))
                                  .arg(spectra.pageSkip)
                                  .arg(kMaxPageRetries));
        fetchFailed = true;
        endWait();
        return;
    }
    ++spectra.retries;
    spectra.skip -= int(packetSize);
    // The server asks for patience: wait, then ask for a larger page.
    QThread::msleep(kRetryPauseMs);
    if (packetSize < kLargestGrownPacketSize)
        packetSize += kPacketSizeGrowth;
    log(kelt::log::INFO, QStringLiteral("Packet size increased to %1 and retrying GET Query with %2 scan read:%3")
                             .arg(packetSize)
                             .arg(energy == UnifiEnergy::Low ? QStringLiteral("Low") : QStringLiteral("High"))
                             .arg(spectra.skip));
    sendSpectraPage(energy);
}

// The count says how many spectra the low energy (or DDA data) has, so the page asked at $skip=count
// must be empty. A server that still sends spectra there ignores $skip or miscounted: paging on would
// repeat spectra, or never end.
bool WatersProtobufConverter::Private::beyondTheCount(UnifiEnergy energy, const QByteArray& page) const
{
    // Only low-energy pages are checked, only with a parsed count, and empty pages always pass.
    // For example, with count 120 and packet 50, the pages at 0, 50 and 100 are fine, but a
    // nonempty page at $skip=150 fails.
    const int pageSkip = download(energy).pageSkip;
    if (energy != UnifiEnergy::Low || !countRead || page.isEmpty() || pageSkip < totalScans)
        return false;
    log(kelt::log::ERROR, QStringLiteral("The server sent more spectra than the %1 it counted: the page at $skip=%2 is "
                                         "not empty")
                              .arg(totalScans)
                              .arg(pageSkip));
    return true;
}

// The written file is read back through the same QFile: flush pushes buffered pages out, and
// seek(0) rewinds. The energies run in order: low, then high (MSe only), then alignment, which
// starts after high. DDA ends the wait once low is done.
void WatersProtobufConverter::Private::spectraComplete(UnifiEnergy energy)
{
    TemporarySpectraFile& temporary = *download(energy).file;
    QFile& file = temporary.file();
    if (!file.flush() || !file.seek(0))
        throw QStringLiteral("Unable to read back the temporary file '%1'").arg(temporary.path());
    scans->addStream(file, energy, QStringLiteral("of the %1 energy spectra").arg(energyName(energy)));
    if (energy == UnifiEnergy::High)
        requestAlignment(UnifiEnergy::Low);
    else if (request.mode == nolda::Mode::MSE)
        sendSpectraPage(UnifiEnergy::High);
    else
        endWait();
}

// --- The converter ---------------------------------------------------------------------------------

WatersProtobufConverter::WatersProtobufConverter(QObject* parent)
    : QObject(parent), d_(std::make_unique<Private>(*this))
{
}

WatersProtobufConverter::~WatersProtobufConverter() = default;

void WatersProtobufConverter::setUvMsRatio(int32_t ratio)
{
    d_->uvMsRatio = ratio;
}

void WatersProtobufConverter::setScanRateReduction(double base, double logCoefficient)
{
    d_->scanRateBase = base;
    d_->scanRateLogCoefficient = logCoefficient;
}

void WatersProtobufConverter::setFilterMode(int32_t mode)
{
    d_->signalFilter.setMode(mode);
}

void WatersProtobufConverter::setSignalThreshold(double threshold)
{
    d_->signalFilter.setThreshold(threshold);
}

void WatersProtobufConverter::setKeepProfile(bool keep)
{
    d_->keepProfile = keep;
}

// Stored here and given to the requests when the next download starts.
void WatersProtobufConverter::setTransferTimeout(int milliseconds)
{
    d_->transferTimeout = milliseconds;
}

std::vector<double> WatersProtobufConverter::thresholds() const
{
    return d_->signalFilter.thresholds();
}

double WatersProtobufConverter::discardedFraction() const
{
    return 0.0;
}

namespace {

// Ends a conversion on every way out: the temporary files go, and nothing keeps pointing into the
// caller's acquisition.
class ConversionCleanup {
public:
    // Runs its function from the destructor, so the reset happens on returns and on exceptions
    // alike.
    explicit ConversionCleanup(std::function<void()> cleanup) : cleanup_(std::move(cleanup)) {}
    ~ConversionCleanup() { cleanup_(); }
    ConversionCleanup(const ConversionCleanup&) = delete;
    ConversionCleanup& operator=(const ConversionCleanup&) = delete;

private:
    std::function<void()> cleanup_;
};

}  // namespace

// Each piece of per-conversion state is reset here, so one converter can run several conversions
// in turn.
bool WatersProtobufConverter::convertSampleResult(const Request& request, nolda::Acquisition& acquisition)
{
    Private& d = *d_;
    d.request = request;
    d.acquisition = &acquisition;
    d.fetchFailed = false;
    d.totalScans = 0;
    d.countRead = false;
    d.position = 0;
    d.uv = UvPaging();
    d.lowDriftTimes.clear();
    d.highDriftTimes.clear();
    // Clearing the downloads destroys the temporary files. The builder, which holds a reference to
    // the acquisition, and the requests, which hold the token, are dropped on every way out,
    // including the false return.
    const ConversionCleanup cleanup([&d] {
        d.low = SpectraDownload();
        d.high = SpectraDownload();
        d.scans.reset();
        d.requests.reset();
        d.acquisition = nullptr;
    });

    acquisition.clearHeaderAndScanGroups();
    acquisition.setName(request.name);
    acquisition.setSolution(request.solution);
    acquisition.setDevice(nolda::Device::WatersQTof);
    acquisition.setMode(request.mode);
    acquisition.setIncubationTime(request.time);
    // DDA scans go into the acquisition's last group, so the one DDS group must exist before any
    // stream is read. MSe groups are appended by the builder, one per energy.
    if (request.mode != nolda::Mode::MSE)
        acquisition.appendScanGroup(nolda::ScanGroup(1, nolda::ScanGroupType::DDS, 0.0));
    // The builder filters a group before appending the next energy group, and calls advance once
    // per holder.
    d.scans = std::make_unique<SpectraScanBuilder>(
        acquisition, SpectraScanBuilder::Settings{request.mode, d.keepProfile, request.saturationThreshold},
        [&d](nolda::ScanGroup& group) { d.signalFilter.apply(group); }, [this] { advance(); });

    try {
        // In file mode, request.name is the path of the stream.
        if (request.sampleResultId == QLatin1String(kFileMode))
            readLocalStream();
        else
            downloadSampleResult();
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
        return false;
    }

    // The first group gets the low-energy drift times, and the second, if present, the high-energy
    // ones.
    auto group = acquisition.scanGroups().begin();
    if (group != acquisition.scanGroups().end()) {
        applyDriftTables(d.lowDriftTimes, *group);
        if (++group != acquisition.scanGroups().end())
            applyDriftTables(d.highDriftTimes, *group);
    }
    // The builder filters only groups that are followed by a new one, so the last group is
    // filtered here.
    if (nolda::ScanGroup* last = acquisition.lastScanGroup())
        d.signalFilter.apply(*last);
    emit convertFinished();
    typeScanGroups(acquisition);
    return true;
}

// A damaged file still counts as read if any holder came before the damage; only zero holders is
// an error.
void WatersProtobufConverter::readLocalStream()
{
    const QString& path = d_->request.name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QStringLiteral("Unable to open spectra file '%1': %2").arg(path, file.errorString());
    d_->scans->addStream(file, UnifiEnergy::Low, QStringLiteral("'%1'").arg(path));
    // An empty document written as a success would hide that the file holds nothing to convert.
    if (d_->scans->spectrumCount() == 0)
        throw QStringLiteral("No spectrum in spectra file '%1': it is empty or not a spectra stream").arg(path);
}

// Both temporary files are created up front, in DDA mode too. The order is count, then UV, then
// spectra, since the count sets the progress maximum and the beyond-count check.
void WatersProtobufConverter::downloadSampleResult()
{
    Private& d = *d_;
    const Request& request = d.request;
    d.low.file = std::make_unique<TemporarySpectraFile>(
        QStringLiteral("Low"), QStringLiteral("Unable to open low energy temporary file: '%1'"));
    d.high.file = std::make_unique<TemporarySpectraFile>(
        QStringLiteral("High"), QStringLiteral("Unable to open high energy temporary file: '%2'"));
    d.requests = std::make_unique<UnifiRequests>(request.baseUrl, request.sampleResultId, request.token,
                                                 parseExtraHeaders(request.headers), request.mode == nolda::Mode::MSE);
    d.requests->setTransferTimeout(d.transferTimeout);

    // Only a network error fails the count. An unparsable body leaves totalScans at 0 and turns
    // the beyond-count check off.
    d.send(d.requests->count(), &WatersProtobufConverter::onScanCountFinished);
    d.wait();
    if (d.fetchFailed)
        throw QStringLiteral("Unable to count the spectra of sample result '%1' at %2")
            .arg(request.sampleResultId, request.baseUrl);
    if (request.readUv)
        d.readUvSpectra();

    // A negative count is clamped to 0 before it becomes the unsigned progress maximum.
    emit convertStarted(QStringLiteral("converting: ") + request.name, unsigned(std::max(d.totalScans, 0)));
    d.sendSpectraPage(UnifiEnergy::Low);
    d.wait();
    if (d.fetchFailed)
        throw QStringLiteral("Unable to download the spectra of sample result '%1' from %2")
            .arg(request.sampleResultId, request.baseUrl);
}

// --- Reply handlers --------------------------------------------------------------------------------

void WatersProtobufConverter::advance()
{
    // position counts holders across all streams and keeps counting after an abort; only the
    // signal is suppressed.
    ++d_->position;
    if (!Progress::isAborted())
        emit convertAdvanced(d_->position);
}

void WatersProtobufConverter::onScanCountFinished()
{
    d_->guarded([this] {
        Private& d = *d_;
        QNetworkReply* finished = d.takeReply();
        if (finished->error() != QNetworkReply::NoError) {
            logNetworkError(*finished);
            d.fetchFailed = true;
        } else {
            const QByteArray body = finished->readAll();
            bool parsed = false;
            // For example, a body of "1234\n" trims to "1234" and parses as 1234.
            const int count = QString::fromUtf8(body).trimmed().toInt(&parsed, 10);
            d.totalScans = parsed ? count : 0;
            d.countRead = parsed;
            if (parsed)
                log(kelt::log::INFO, QStringLiteral("total scans:%1").arg(count));
            else
                log(kelt::log::ERROR, QStringLiteral("unable to parse scan count:") + QString::fromUtf8(body));
        }
        d.endWait();
    });
}

void WatersProtobufConverter::onScanGetLowFinished()
{
    d_->guarded([this] { d_->spectraPageFinished(UnifiEnergy::Low); });
}

void WatersProtobufConverter::onScanGetHighFinished()
{
    d_->guarded([this] { d_->spectraPageFinished(UnifiEnergy::High); });
}

void WatersProtobufConverter::onLowConvertAlignedBin()
{
    d_->guarded([this] { d_->alignmentFinished(UnifiEnergy::Low); });
}

void WatersProtobufConverter::onHighConvertAlignedBin()
{
    d_->guarded([this] { d_->alignmentFinished(UnifiEnergy::High); });
}

void WatersProtobufConverter::onGetUvSpectrumFinished()
{
    d_->guarded([this] { d_->spectrumInfosFinished(); });
}

void WatersProtobufConverter::onScanGetUvFinished()
{
    d_->guarded([this] { d_->uvPageFinished(); });
}

void WatersProtobufConverter::onReplyError(QNetworkReply::NetworkError code)
{
    // The finished handlers report errors; this only leaves a trace for debugging.
    qDebug() << "Reply Error" << code;
}

// --- The two modes ---------------------------------------------------------------------------------

bool WatersMSeProtobufConverter::convert(const QString& token, const QString& sampleResultId, const QString& name,
                                         const QString& baseUrl, const QString& headers,
                                         nolda::Acquisition& acquisition, bool readUv, int32_t solution, int32_t mode,
                                         double time, double saturationThreshold)
{
    // Both modes pack their arguments into a Request in the same way; they differ only in
    // typeScanGroups.
    return convertSampleResult(
        Request{token, sampleResultId, name, baseUrl, headers, readUv, solution, mode, time, saturationThreshold},
        acquisition);
}

// Types groups by position: first low-energy MS, second high-energy MS, third lock mass, and any
// further group Unknown.
void WatersMSeProtobufConverter::typeScanGroups(nolda::Acquisition& acquisition) const
{
    static const int32_t byPosition[] = {nolda::ScanGroupType::LowEnergyMS, nolda::ScanGroupType::HighEnergyMS,
                                         nolda::ScanGroupType::LockMass};
    std::size_t position = 0;
    for (nolda::ScanGroup& group : acquisition.scanGroups()) {
        group.setType(position < std::size(byPosition) ? byPosition[position] : nolda::ScanGroupType::Unknown);
        ++position;
    }
}

bool WatersDDAProtobufConverter::convert(const QString& token, const QString& sampleResultId, const QString& name,
                                         const QString& baseUrl, const QString& headers,
                                         nolda::Acquisition& acquisition, bool readUv, int32_t solution, int32_t mode,
                                         double time, double saturationThreshold)
{
    return convertSampleResult(
        Request{token, sampleResultId, name, baseUrl, headers, readUv, solution, mode, time, saturationThreshold},
        acquisition);
}

// Every group, however many there are, is typed DDS.
void WatersDDAProtobufConverter::typeScanGroups(nolda::Acquisition& acquisition) const
{
    for (nolda::ScanGroup& group : acquisition.scanGroups())
        group.setType(nolda::ScanGroupType::DDS);
}

}  // namespace orvo
