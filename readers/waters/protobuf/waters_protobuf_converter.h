// Reader of Waters UNIFI sample results, fetched from a UNIFI server.
#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace nolda {
class Acquisition;
}

namespace orvo {

// Fills an acquisition from one sample result of a UNIFI server. The requests run one after the other
// on the calling thread, each waited for in a local event loop; the reply handlers below chain them:
//
// 1. count the spectra;
// 2. with UV asked for: find the photodiode-array spectra, count them, decide the paging and fetch them
//    (JSON) into one UV scan group;
// 3. download the mass spectra page by page (protobuf streams) into a temporary file per energy, low
//    energy first (DDA data counts as low energy), then turn each file into scans;
// 4. for MSe data ask the server to align drift bins to drift times, which gives the mobility chunks;
// 5. filter the signal of each scan group and type the groups.
//
// A page answered with Qt's UnknownContentError (299) is asked again, after a pause of a second, with a
// packet size grown by 10 (up to 200); the size is shared by every reader of the process and keeps its
// growth. A page is asked at most 10 more times; then the reader gives up. The count and the spectra
// are the conversion: when they cannot be fetched the conversion fails. UV spectra and drift alignment
// are extras: their failures are logged and the conversion goes on without them. The count also bounds
// the paging of the low energy (and of DDA data): a page asked beyond the counted spectra that is not
// empty fails the conversion, as the server then ignores $skip or miscounted.
//
// The sample result id "file" reads the spectra stream stored in the file given as the name instead,
// without any request.
//
// The access token is sent in the Authorization header of each request and written nowhere else.
// TLS errors end the request that meets them; they are never ignored.
class WatersProtobufConverter : public QObject {
    Q_OBJECT
public:
    explicit WatersProtobufConverter(QObject* parent = nullptr);
    ~WatersProtobufConverter() override;

    // The desired UV/MS scan ratio: UV spectra are fetched every (UV total / MS total / ratio)-th.
    void setUvMsRatio(int32_t ratio);
    // Accepted for the common driver interface; the reader does not thin scans.
    void setScanRateReduction(double base, double logCoefficient);
    // 1: the signal threshold as given; 2: a threshold computed per scan group.
    void setFilterMode(int32_t mode);
    void setSignalThreshold(double threshold);
    // Keep MSe spectra as read instead of centroiding them.
    void setKeepProfile(bool keep);
    // How long a request may go without receiving anything before it is abandoned (0: no limit;
    // 5 minutes unless set).
    void setTransferTimeout(int milliseconds);

    // The threshold used for each filtered scan group, in order, and the fraction of scans discarded
    // (always 0: the reader does not thin scans).
    std::vector<double> thresholds() const;
    double discardedFraction() const;

    // Fills `acquisition` from the sample result `sampleResultId` of the server at `baseUrl`. `name`
    // names the acquisition (and, in file mode, the stream file); `headers` is the extra headers text
    // ("name=value;name=value"). Returns false after logging why when the conversion failed; the two
    // temporary files are gone on every way out. Throws Abort when the spectra cannot be placed into
    // scans.
    virtual bool convert(const QString& token, const QString& sampleResultId, const QString& name,
                         const QString& baseUrl, const QString& headers, nolda::Acquisition& acquisition, bool readUv,
                         int32_t solution, int32_t mode, double time, double saturationThreshold) = 0;

signals:
    void convertStarted(const QString& msg, unsigned int stepCount);
    void convertAdvanced(unsigned int position);
    void convertFinished();

private slots:
    void advance();
    void onHighConvertAlignedBin();
    void onLowConvertAlignedBin();
    void onScanCountFinished();
    void onGetUvSpectrumFinished();
    void onScanGetLowFinished();
    void onScanGetUvFinished();
    void onScanGetHighFinished();
    void onReplyError(QNetworkReply::NetworkError code);

protected:
    struct Request {
        QString token;
        QString sampleResultId;
        QString name;
        QString baseUrl;
        QString headers;
        bool readUv = false;
        int32_t solution = 0;
        int32_t mode = 0;
        double time = 0.0;
        double saturationThreshold = 0.0;
    };
    // The conversion both modes share; `typeScanGroups` gives the groups their types at the end.
    bool convertSampleResult(const Request& request, nolda::Acquisition& acquisition);
    virtual void typeScanGroups(nolda::Acquisition& acquisition) const = 0;

private:
    struct Private;
    void readLocalStream();
    void downloadSampleResult();

    std::unique_ptr<Private> d_;
};

// MSe sample results: groups typed low-energy, high-energy, lock-mass, then unknown.
class WatersMSeProtobufConverter : public WatersProtobufConverter {
    Q_OBJECT
public:
    using WatersProtobufConverter::WatersProtobufConverter;
    bool convert(const QString& token, const QString& sampleResultId, const QString& name, const QString& baseUrl,
                 const QString& headers, nolda::Acquisition& acquisition, bool readUv, int32_t solution, int32_t mode,
                 double time, double saturationThreshold) override;

protected:
    void typeScanGroups(nolda::Acquisition& acquisition) const override;
};

// DDA sample results: every group typed DDS.
class WatersDDAProtobufConverter : public WatersProtobufConverter {
    Q_OBJECT
public:
    using WatersProtobufConverter::WatersProtobufConverter;
    bool convert(const QString& token, const QString& sampleResultId, const QString& name, const QString& baseUrl,
                 const QString& headers, nolda::Acquisition& acquisition, bool readUv, int32_t solution, int32_t mode,
                 double time, double saturationThreshold) override;

protected:
    void typeScanGroups(nolda::Acquisition& acquisition) const override;
};

}  // namespace orvo
