// What the test server answers: a sample result described in JSON (see docs/internals/unifi-test-server.md),
// served as a UNIFI server would, with faults injected where the description asks for them.
#pragma once

#include "tools/unifi_server/http_connection.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

class UnifiScenario {
public:
    // Throws a QString when the description cannot be used.
    explicit UnifiScenario(const QJsonObject& description);

    HttpResponse answer(const HttpRequest& request);

private:
    struct Fault {
        QString request;
        int skip = -1;  // −1: any page
        int status = 200;
        QByteArray body;
        bool hasBody = false;
        bool stall = false;
        QByteArray location;
        int times = 1;  // −1: always
    };
    // A recognised request: its kind (as faults name it), and $skip for pages.
    struct Route {
        QString kind;
        int skip = -1;
    };

    Route route(const HttpRequest& request) const;
    bool takeFault(const Route& route, HttpResponse& response);
    HttpResponse serve(const Route& route, const HttpRequest& request) const;
    HttpResponse spectraPage(const std::vector<QByteArray>& records, const HttpRequest& request) const;
    HttpResponse uvPage(const HttpRequest& request) const;
    HttpResponse driftTimes(const HttpRequest& request) const;

    QString token_;
    QString sampleResultId_;
    std::vector<QByteArray> low_;
    std::vector<QByteArray> high_;
    std::vector<QByteArray> dda_;
    QByteArray count_;
    QJsonArray uvInfos_;
    QJsonArray uvSpectra_;
    int uvTotal_ = 0;          // the totalNumberOfSpectra every UV spectrum gives
    QJsonObject driftTimes_;   // empty: the sample result has no ion-mobility data
    bool ignoreSkip_ = false;  // every spectra page starts at the first spectrum, whatever $skip says
    std::vector<Fault> faults_;
};
