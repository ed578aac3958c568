/*
 * Implements a scripted HTTP server for spectra requests. The constructor reads the scenario JSON
 * once, encoding mass spectra into binary records up front and collecting fault rules. answer
 * checks the bearer token, maps the path to a Route kind and lets the first matching fault replace
 * the response; otherwise serve sends the route to paged spectra, UV pages, the count or
 * drift-time conversion. Fault counters are the only state that changes after construction, which
 * is why answer and takeFault are not const.
 */
#include "tools/unifi_server/unifi_scenario.h"

#include "tools/unifi_server/spectra_encoding.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Because records are encoded here, a malformed spectrum makes the constructor throw. Its index
// counts from 0 within its own array (low, high or dda).
std::vector<QByteArray> encodeRecords(const QJsonArray& spectra)
{
    std::vector<QByteArray> records;
    for (int i = 0; i < spectra.size(); ++i)
        records.push_back(encodeSpectrumRecord(spectra[i].toObject(), i));
    return records;
}

// Wraps the values as {"value": [...]} in compact JSON.
QByteArray jsonValueList(const QJsonArray& values)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("value"), values}}).toJson(QJsonDocument::Compact);
}

// Gives -1 when the parameter is missing or not an integer, so "$skip=abc" is treated as absent.
int queryNumber(const HttpRequest& request, const QString& name)
{
    bool ok = false;
    const int value = request.query.queryItemValue(name, QUrl::FullyDecoded).toInt(&ok);
    return ok ? value : -1;
}

}  // namespace

UnifiScenario::UnifiScenario(const QJsonObject& description)
    : token_(description.value(QStringLiteral("token")).toString()),
      sampleResultId_(description.value(QStringLiteral("sampleResultId")).toString())
{
    const QJsonObject mse = description.value(QStringLiteral("mse")).toObject();
    low_ = encodeRecords(mse.value(QStringLiteral("low")).toArray());
    high_ = encodeRecords(mse.value(QStringLiteral("high")).toArray());
    dda_ = encodeRecords(description.value(QStringLiteral("dda")).toArray());
    const QJsonValue count = description.value(QStringLiteral("count"));
    // A string count is sent verbatim and a number as given. Otherwise the count is the number of
    // DDA records when a "dda" key exists, even an empty one, and else the number of low records:
    // with 4 low spectra and no "dda" the body is "4".
    if (count.isString())
        count_ = count.toString().toUtf8();
    else
        count_ = QByteArray::number(count.isDouble() ? count.toInt()
                                                     : int(description.contains("dda") ? dda_.size() : low_.size()));
    const QJsonObject uv = description.value(QStringLiteral("uv")).toObject();
    uvInfos_ = uv.value(QStringLiteral("infos")).toArray();
    uvSpectra_ = uv.value(QStringLiteral("spectra")).toArray();
    // Without "total", the count of the listed UV spectra is used.
    uvTotal_ = uv.value(QStringLiteral("total")).toInt(uvSpectra_.size());
    driftTimes_ = description.value(QStringLiteral("driftTimes")).toObject();
    ignoreSkip_ = description.value(QStringLiteral("ignoreSkip")).toBool();
    for (const QJsonValue& value : description.value(QStringLiteral("faults")).toArray()) {
        const QJsonObject fault = value.toObject();
        Fault entry;
        entry.request = fault.value(QStringLiteral("request")).toString();
        // Defaults: any page, status 200 and one use. hasBody is kept apart so that "body": ""
        // gives an empty body rather than the default text.
        entry.skip = fault.value(QStringLiteral("skip")).toInt(-1);
        entry.status = fault.value(QStringLiteral("status")).toInt(200);
        entry.hasBody = fault.contains(QStringLiteral("body"));
        entry.body = fault.value(QStringLiteral("body")).toString().toUtf8();
        entry.stall = fault.value(QStringLiteral("stall")).toBool();
        entry.location = fault.value(QStringLiteral("location")).toString().toUtf8();
        entry.times = fault.value(QStringLiteral("times")).toInt(1);
        if (entry.request.isEmpty())
            throw QStringLiteral("a fault without \"request\"");
        faults_.push_back(entry);
    }
}

UnifiScenario::Route UnifiScenario::route(const HttpRequest& request) const
{
    // Groups: 1 is the sample-result id, 2 the tail, 3 mse or dda, 4 the optional action, and 5
    // the optional "(id)/data" of spectruminfos. Only the end is anchored, so any prefix before
    // /sampleresults is accepted.
    static const QRegularExpression address(QStringLiteral(
        "/sampleresults\\(([^)]*)\\)/(spectra/mass\\.(mse|dda)(/\\$count|/convertbintoaligneddrifttime)?|"
        "spectruminfos(\\(([^)]*)\\)/data)?)$"));
    const QRegularExpressionMatch match = address.match(request.path);
    // An empty sampleResultId accepts every id.
    if (!match.hasMatch() || (!sampleResultId_.isEmpty() && match.captured(1) != sampleResultId_))
        return {};
    const QString kind = match.captured(3);
    const QString action = match.captured(4);
    if (match.captured(2).startsWith(QLatin1String("spectruminfos")))
        return match.captured(5).isEmpty() ? Route{QStringLiteral("spectruminfos")}
                                           : Route{QStringLiteral("uv"), queryNumber(request, QStringLiteral("$skip"))};
    if (action == QLatin1String("/$count"))
        return Route{QStringLiteral("count")};
    // The only remaining action is drift-time conversion. A body whose energyLevel is exactly
    // "High" gives align-high; anything else, including an unparsable body, gives align-low.
    if (!action.isEmpty()) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        return Route{body.value(QStringLiteral("energyLevel")).toString() == QLatin1String("High")
                         ? QStringLiteral("align-high")
                         : QStringLiteral("align-low")};
    }
    const int skip = queryNumber(request, QStringLiteral("$skip"));
    if (kind == QLatin1String("dda"))
        return Route{QStringLiteral("dda"), skip};
    const QString filter = request.query.queryItemValue(QStringLiteral("$filter"), QUrl::FullyDecoded);
    // A plain substring test: any $filter containing 'High' with the quotes selects the high
    // spectra, and a missing filter selects the low ones.
    return Route{filter.contains(QLatin1String("'High'")) ? QStringLiteral("mse-high") : QStringLiteral("mse-low"),
                 skip};
}

bool UnifiScenario::takeFault(const Route& route, HttpResponse& response)
{
    // Faults are tried in their declared order and the first match wins.
    for (Fault& fault : faults_) {
        // times 0 means used up. Routes without pages carry skip -1, so a fault with skip 0 or
        // more never matches them.
        if (fault.times == 0 || fault.request != route.kind || (fault.skip >= 0 && fault.skip != route.skip))
            continue;
        // A negative times is never decremented, so such a fault fires on every matching request.
        if (fault.times > 0)
            --fault.times;
        response.status = fault.status;
        response.stall = fault.stall;
        response.location = fault.location;
        response.contentType = "text/plain";
        response.body = fault.hasBody ? fault.body : QByteArray("injected fault");
        return true;
    }
    return false;
}

HttpResponse UnifiScenario::answer(const HttpRequest& request)
{
    // The header must equal "Bearer " plus the token exactly. This runs before routing, so faults
    // cannot bypass it and unknown paths also get 401.
    if (!token_.isEmpty() && request.header("Authorization") != "Bearer " + token_.toUtf8())
        return HttpResponse::with(401, "text/plain", "missing or wrong access token");
    const Route found = route(request);
    // Unrecognised paths get 404 before faults are checked, so faults can only target known
    // routes.
    if (found.kind.isEmpty())
        return HttpResponse::with(404, "text/plain", "no such resource");
    HttpResponse response;
    if (takeFault(found, response))
        return response;
    return serve(found, request);
}

HttpResponse UnifiScenario::serve(const Route& route, const HttpRequest& request) const
{
    if (route.kind == QLatin1String("count"))
        return HttpResponse::with(200, "text/plain", count_);
    if (route.kind == QLatin1String("spectruminfos"))
        return HttpResponse::with(200, "application/json", jsonValueList(uvInfos_));
    if (route.kind == QLatin1String("uv"))
        return uvPage(request);
    if (route.kind == QLatin1String("mse-low"))
        return spectraPage(low_, request);
    if (route.kind == QLatin1String("mse-high"))
        return spectraPage(high_, request);
    if (route.kind == QLatin1String("dda"))
        return spectraPage(dda_, request);
    // Both align kinds end here; they differ only in how faults can target them.
    return driftTimes(request);
}

HttpResponse UnifiScenario::spectraPage(const std::vector<QByteArray>& records, const HttpRequest& request) const
{
    // Both parameters are required even when ignoreSkip is set.
    const int asked = queryNumber(request, QStringLiteral("$skip"));
    const int top = queryNumber(request, QStringLiteral("$top"));
    if (asked < 0 || top < 0)
        return HttpResponse::with(400, "text/plain", "$skip and $top are required");
    // Example: with ignoreSkip, $skip=10 and $top=5 return records 0 to 4.
    const int skip = ignoreSkip_ ? 0 : asked;
    HttpResponse response = HttpResponse::with(200, "application/octet-stream", QByteArray());
    // Pages stop at the last record: with 7 records, skip 5 and top 5 return records 5 and 6. A
    // skip past the end gives 200 with an empty body.
    for (int i = skip; i < skip + top && i < int(records.size()); ++i)
        response.body += records[std::size_t(i)];
    return response;
}

HttpResponse UnifiScenario::uvPage(const HttpRequest& request) const
{
    const int skip = queryNumber(request, QStringLiteral("$skip"));
    const int top = queryNumber(request, QStringLiteral("$top"));
    if (skip < 0 || top < 0)
        return HttpResponse::with(400, "text/plain", "$skip and $top are required");
    QJsonArray page;
    for (int i = skip; i < skip + top && i < uvSpectra_.size(); ++i) {
        QJsonObject spectrum = uvSpectra_[i].toObject();
        // Each returned spectrum is a copy carrying uvTotal_, which replaces any value of its own.
        // UV pages do not follow ignoreSkip.
        spectrum.insert(QStringLiteral("totalNumberOfSpectra"), uvTotal_);
        page.append(spectrum);
    }
    return HttpResponse::with(200, "application/json", jsonValueList(page));
}

HttpResponse UnifiScenario::driftTimes(const HttpRequest& request) const
{
    // Like the real service, a sample result without ion-mobility data refuses the request.
    if (driftTimes_.isEmpty())
        return HttpResponse::with(400, "text/plain", "no ion mobility data");
    // A body that is not JSON becomes an empty object, so both arrays are empty and the answer is
    // 200 with an empty list.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonArray bins = body.value(QStringLiteral("bins")).toArray();
    const QJsonArray mzs = body.value(QStringLiteral("mzs")).toArray();
    if (bins.size() != mzs.size())
        return HttpResponse::with(400, "text/plain", "bins and mzs differ in length");
    const double offset = driftTimes_.value(QStringLiteral("offset")).toDouble();
    const double perBin = driftTimes_.value(QStringLiteral("perBin")).toDouble();
    const double perMz = driftTimes_.value(QStringLiteral("perMz")).toDouble();
    QJsonArray values;
    for (int i = 0; i < bins.size(); ++i)
        values.append(offset + perBin * bins[i].toDouble() + perMz * mzs[i].toDouble());
    return HttpResponse::with(200, "application/json", jsonValueList(values));
}
