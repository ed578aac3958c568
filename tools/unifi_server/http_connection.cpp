/*
 * Serves exactly one HTTP/1.1 request per socket and answers it once, closing the connection
 * afterwards. readAvailable collects bytes until the blank line that ends the head, parseHead
 * fills request_ and bodyLength_, and requestReceived fires once the announced body has arrived.
 * bodyLength_ at -1 means the head has not been parsed yet. respond writes the status line, the
 * headers and the body, then disconnects; the socket owns this object and deletes itself when
 * disconnected.
 */
#include "tools/unifi_server/http_connection.h"

#include <QTcpSocket>
#include <QUrl>

namespace {

// The head may grow to 64 KiB before a missing terminator counts as malformed.
constexpr int kMaxHeadBytes = 64 * 1024;
// Content-Length values above 64 MiB make parseHead fail.
constexpr int kMaxBodyBytes = 64 * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        default:
            // Codes not listed still get a reason phrase, so the status line keeps its three
            // parts.
            return "Status";
    }
}

}  // namespace

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return QByteArray();
}

// The socket becomes the parent, so deleteLater on disconnect also destroys this connection.
HttpConnection::HttpConnection(QTcpSocket* socket) : QObject(socket), socket_(socket)
{
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
}

bool HttpConnection::parseHead(int headEnd)
{
    // Lines are split on '\n' only; trimmed() later removes each trailing '\r'.
    const QList<QByteArray> lines = buffer_.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return false;
    request_.method = requestLine[0];
    request_.target = requestLine[1];
    // A placeholder scheme and host let QUrl parse the origin-form target; "/a%20b?x=1" gives path
    // "/a b" and query x=1.
    const QUrl url = QUrl::fromEncoded("http://server" + request_.target);
    request_.path = url.path(QUrl::FullyDecoded);
    request_.query = QUrlQuery(url);
    // Zero is the default, so a head without Content-Length gives an empty body.
    bodyLength_ = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        // Lines with no colon, or a colon in first place, are skipped rather than rejected.
        if (colon <= 0)
            continue;
        request_.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    bool numeric = true;
    const QByteArray length = request_.header("Content-Length");
    if (!length.isEmpty())
        bodyLength_ = length.toInt(&numeric);
    // Text such as "12x", a negative length or one above 64 MiB makes the head unreadable.
    return numeric && bodyLength_ >= 0 && bodyLength_ <= kMaxBodyBytes;
}

void HttpConnection::readAvailable()
{
    buffer_ += socket_->readAll();
    // Still negative means the head has not been parsed; later reads go straight to the body
    // check.
    if (bodyLength_ < 0) {
        const int headEnd = buffer_.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer_.size() > kMaxHeadBytes) {
                emit malformed(QStringLiteral("request head longer than 64 KiB"));
                respond(HttpResponse::with(400, "text/plain", "request head too long"));
            }
            return;
        }
        if (!parseHead(headEnd)) {
            emit malformed(QStringLiteral("unreadable request head"));
            respond(HttpResponse::with(400, "text/plain", "bad request"));
            return;
        }
        // Drops the head and its 4-byte CRLFCRLF terminator, so buffer_ starts with the body.
        buffer_.remove(0, headEnd + 4);
    }
    // Waits for more readyRead calls until the whole body is buffered.
    if (buffer_.size() < bodyLength_)
        return;
    // Bytes beyond Content-Length are ignored.
    request_.body = buffer_.left(bodyLength_);
    // Stops reading so trailing bytes can never emit a second request.
    disconnect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    emit requestReceived(request_);
}

void HttpConnection::respond(const HttpResponse& response)
{
    // A stalled response writes nothing and leaves the socket open.
    if (response.stall)
        return;
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                       "\r\nContent-Type: " + response.contentType +
                       "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                       (response.location.isEmpty() ? QByteArray() : "\r\nLocation: " + response.location) +
                       "\r\nConnection: close\r\n\r\n" + response.body;
    socket_->write(bytes);
    socket_->disconnectFromHost();
}
