// The requests a UNIFI conversion sends: their addresses and headers.
//
// Every request carries "Authorization: Bearer <token>" and then the extra headers given by the user.
// The token goes nowhere else: not into an address, not into a log line, not to another server by a
// redirect.
#pragma once

#include "readers/waters/protobuf/unifi_energy.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <vector>

namespace orvo {

struct UnifiHeader {
    QByteArray name;
    QByteArray value;
};

// The extra headers text: parts separated by ';', each "name=value". Each header taken is logged at the
// information level; a part that is not one name and one value is logged as a warning and skipped.
std::vector<UnifiHeader> parseExtraHeaders(const QString& text);

class UnifiRequests {
public:
    // `mse` chooses the MSe forms of the count, page and alignment addresses (DDA otherwise).
    UnifiRequests(const QString& baseUrl, const QString& sampleResultId, const QString& token,
                  std::vector<UnifiHeader> extraHeaders, bool mse);

    // How long a request may go without receiving anything before it is abandoned (0: no limit).
    void setTransferTimeout(int milliseconds) { transferTimeout_ = milliseconds; }

    QNetworkRequest count() const;
    QNetworkRequest spectrumInfos() const;
    QNetworkRequest uvPage(const QString& spectrumInfoId, int skip, int top) const;
    // An MSe page of the energy, or (DDA) a page of the sample result's spectra.
    QNetworkRequest spectraPage(UnifiEnergy energy, int skip, int top) const;
    QNetworkRequest driftAlignment() const;

private:
    QNetworkRequest make(const QString& address) const;
    QString sampleResult() const;

    QString baseUrl_;
    QString sampleResultId_;
    QByteArray authorization_;
    std::vector<UnifiHeader> extraHeaders_;
    bool mse_;
    int transferTimeout_ = 0;
};

}  // namespace orvo
