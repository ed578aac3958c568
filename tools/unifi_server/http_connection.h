// The little HTTP/1.1 the test server needs: one request per connection, a head of at most 64 KiB and
// a body announced by Content-Length; the answer closes the connection.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

class QTcpSocket;

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as sent: path and query, percent-encoded
    QString path;       // decoded
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of the first header of that name (case-insensitive), or empty.
    QByteArray header(const QByteArray& name) const;
};

struct HttpResponse {
    static HttpResponse with(int status, const QByteArray& contentType, const QByteArray& body)
    {
        HttpResponse response;
        response.status = status;
        response.contentType = contentType;
        response.body = body;
        return response;
    }

    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    bool stall = false;   // never answer: the client waits until it gives up
    QByteArray location;  // sent as the Location header when not empty (redirects)
};

class HttpConnection : public QObject {
    Q_OBJECT
public:
    // Takes over `socket` (made its parent).
    explicit HttpConnection(QTcpSocket* socket);

    // Sends the answer and closes the connection.
    void respond(const HttpResponse& response);

signals:
    void requestReceived(const HttpRequest& request);
    // The request could not be read; the connection is answered with 400 and closed.
    void malformed(const QString& reason);

private:
    void readAvailable();
    bool parseHead(int headEnd);

    QTcpSocket* socket_;
    QByteArray buffer_;
    HttpRequest request_;
    int bodyLength_ = -1;  // known once the head is read
};
