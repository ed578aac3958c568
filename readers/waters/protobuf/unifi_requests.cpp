/*
 * Builds the QNetworkRequests for a UNIFI sample result. Every address starts from sampleResult(),
 * which carries the percent-encoded id. make() adds the bearer token, then the extra headers, the
 * transfer timeout and the same-origin redirect rule. Spectra pages add an octet-stream Accept
 * header, and the alignment request adds JSON headers. mse_ picks the mass.mse or mass.dda paths.
 */
#include "readers/waters/protobuf/unifi_requests.h"

#include "diag/log.h"

#include <QUrl>

namespace orvo {

// For example, "a=b;c=d" gives two headers, while "a=b=c" (three pieces) and "a=" (one piece once
// empty parts are dropped) are both skipped. Empty text gives none. Names and values are converted
// to Latin-1, and each taken header is logged with its value.
std::vector<UnifiHeader> parseExtraHeaders(const QString& text)
{
    std::vector<UnifiHeader> headers;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList pieces = part.split(QLatin1Char('='), Qt::SkipEmptyParts);
        if (pieces.size() != 2) {
            log(kelt::log::WARNING, QStringLiteral("Unable to parse UNIFI header: '%1'").arg(part));
            continue;
        }
        log(kelt::log::INFO, QStringLiteral("Adding raw header: '%1'='%2'").arg(pieces[0], pieces[1]));
        headers.push_back(UnifiHeader{pieces[0].toLatin1(), pieces[1].toLatin1()});
    }
    return headers;
}

// The Authorization value is built once here and reused by every request.
UnifiRequests::UnifiRequests(const QString& baseUrl, const QString& sampleResultId, const QString& token,
                             std::vector<UnifiHeader> extraHeaders, bool mse)
    : baseUrl_(baseUrl),
      sampleResultId_(sampleResultId),
      authorization_("Bearer " + token.toLatin1()),
      extraHeaders_(std::move(extraHeaders)),
      mse_(mse)
{
}

// For example, an id of "a/b" becomes "sampleresults(a%2Fb)". The base URL is appended exactly as
// given.
QString UnifiRequests::sampleResult() const
{
    // The id goes into the path: characters such as '/', '?' or '#' must not change the address's shape.
    return baseUrl_ + QStringLiteral("/sampleresults(") +
           QString::fromLatin1(QUrl::toPercentEncoding(sampleResultId_)) + QLatin1Char(')');
}

QNetworkRequest UnifiRequests::make(const QString& address) const
{
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Authorization", authorization_);
    // Extra headers are set after Authorization, and setRawHeader replaces a header of the same
    // name, so an extra header called Authorization takes the place of the token header.
    for (const UnifiHeader& header : extraHeaders_)
        request.setRawHeader(header.name, header.value);
    request.setTransferTimeout(transferTimeout_);
    // A redirect is followed only within the same scheme, host and port: the token must not travel to
    // another server, nor in clear text after an https address. Any other redirect ends the request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// MSe counts only the low-energy spectra, DDA counts all of them. For example, the MSe address
// ends in "/spectra/mass.mse/$count?$filter=energyLevel eq 'Low'".
QNetworkRequest UnifiRequests::count() const
{
    const QString kind = mse_ ? QStringLiteral("mse") : QStringLiteral("dda");
    const QString filter = mse_ ? QStringLiteral("?$filter=energyLevel eq 'Low'") : QString();
    return make(sampleResult() + QStringLiteral("/spectra/mass.%1/$count%2").arg(kind, filter));
}

QNetworkRequest UnifiRequests::spectrumInfos() const
{
    return make(sampleResult() + QStringLiteral("/spectruminfos"));
}

// The spectrum info id is percent-encoded just like the sample result id.
QNetworkRequest UnifiRequests::uvPage(const QString& spectrumInfoId, int skip, int top) const
{
    return make(sampleResult() + QStringLiteral("/spectruminfos(%1)/data?$skip=%2&$top=%3")
                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(spectrumInfoId)))
                                     .arg(skip)
                                     .arg(top));
}

// In DDA mode `energy` is ignored, and every page comes from the single mass.dda collection.
QNetworkRequest UnifiRequests::spectraPage(UnifiEnergy energy, int skip, int top) const
{
    QString address;
    if (!mse_)
        address = sampleResult() + QStringLiteral("/spectra/mass.dda?$skip=%1&$top=%2").arg(skip).arg(top);
    else
        address = sampleResult() + QStringLiteral("/spectra/mass.mse?$filter=energyLevel eq '%1'&$skip=%2&$top=%3")
                                       .arg(energy == UnifiEnergy::Low ? QStringLiteral("Low") : QStringLiteral("High"))
                                       .arg(skip)
                                       .arg(top);
    QNetworkRequest request = make(address);
    // Asks for the binary length-prefixed stream that SpectraStreamReader parses.
    request.setRawHeader("Accept", "application/octet-stream");
    return request;
}

// The request is sent as a POST with a body, so it declares JSON for both the body and the reply.
QNetworkRequest UnifiRequests::driftAlignment() const
{
    QNetworkRequest request = make(sampleResult() + QStringLiteral("/spectra/mass.%1/convertbintoaligneddrifttime")
                                                        .arg(mse_ ? QStringLiteral("mse") : QStringLiteral("dda")));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    return request;
}

}  // namespace orvo
