// ventrel-unifi-server: a stand-in UNIFI server for tests and trials, on 127.0.0.1 only.
//
//   ventrel-unifi-server SCENARIO.json [--log REQUESTS.jsonl] [--max-requests N] [--lifetime SECONDS]
//                        [--tls CERTIFICATE.pem KEY.pem]
//       serves the sample result SCENARIO.json describes (docs/internals/unifi-test-server.md) on a free port,
//       prints "listening on 127.0.0.1:PORT", appends one JSON line per request to REQUESTS.jsonl, and
//       ends after N requests (default 1000) or SECONDS seconds (default 120), whichever comes first.
//       With --tls it speaks HTTPS with that certificate.
//   ventrel-unifi-server --stream SPECTRA.json OUT.bin
//       writes the spectra of SPECTRA.json (a JSON array) as a spectra stream file.
#include "json/strict_json_parser.h"
#include "tools/unifi_server/spectra_encoding.h"
#include "tools/unifi_server/unifi_scenario.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// The server quits after this many answered requests unless --max-requests says otherwise.
constexpr int kDefaultMaxRequests = 1000;
// The server quits after this many seconds unless --lifetime says otherwise.
constexpr int kDefaultLifetimeSeconds = 120;

struct Options {
    QString scenarioPath;
    QString logPath;
    int maxRequests = kDefaultMaxRequests;
    int lifetimeSeconds = kDefaultLifetimeSeconds;
    QString certificatePath;
    QString keyPath;
};

// Hands out connections that are encrypted with the certificate once the handshake is done.
class TlsServer : public QTcpServer {
public:
    // Every accepted connection is encrypted with this one certificate and key.
    TlsServer(const QSslCertificate& certificate, const QSslKey& key) : certificate_(certificate), key_(key) {}

protected:
    // Replaces the plain socket with a QSslSocket, starts the server-side handshake and queues it
    // at once for nextPendingConnection; readyRead on it delivers only decrypted bytes.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        // If the descriptor cannot be adopted, the socket is deleted and that connection is
        // dropped.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate_);
        socket->setPrivateKey(key_);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    QSslCertificate certificate_;
    QSslKey key_;
};

// Every fatal error goes through here: one line on stderr, then exit status 2.
[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "ventrel-unifi-server: %s\n", message.toLocal8Bit().constData());
    std::exit(2);
}

QJsonDocument readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot open '%1': %2").arg(path, file.errorString()));
    JsonParseFailure error;
    // A document the strict parser rejects comes back null, with the reason in error.
    const QJsonDocument document = parseStrictJson(file.readAll(), error);
    if (document.isNull())
        fail(QStringLiteral("'%1' is not JSON: %2").arg(path, error.reason));
    return document;
}

int positiveNumber(const QString& text, const QString& option)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Zero, negative numbers and text such as "10s" are all rejected.
    if (!ok || value <= 0)
        fail(QStringLiteral("%1 needs a positive whole number, not '%2'").arg(option, text));
    return value;
}

Options parseOptions(const QStringList& arguments)
{
    Options options;
    // Starts at 1 to skip the program name. An option missing its value falls through to the last
    // branch: "--log" given last starts with '-', so it fails as unexpected.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--log") && hasValue)
            options.logPath = arguments[++i];
        else if (argument == QLatin1String("--max-requests") && hasValue)
            options.maxRequests = positiveNumber(arguments[++i], argument);
        else if (argument == QLatin1String("--lifetime") && hasValue)
            options.lifetimeSeconds = positiveNumber(arguments[++i], argument);
        else if (argument == QLatin1String("--tls") && i + 2 < arguments.size()) {
            options.certificatePath = arguments[++i];
            options.keyPath = arguments[++i];
        } else if (options.scenarioPath.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            options.scenarioPath = argument;
        else
            fail(QStringLiteral("unexpected argument '%1'").arg(argument));
    }
    // Only the first argument without a leading '-' becomes the scenario; a second one fails as
    // unexpected.
    if (options.scenarioPath.isEmpty())
        fail(
            QStringLiteral("usage: ventrel-unifi-server SCENARIO.json [--log FILE] [--max-requests N] "
                           "[--lifetime SECONDS] | --stream SPECTRA.json OUT.bin"));
    return options;
}

int writeStream(const QString& spectraPath, const QString& outputPath)
{
    const QJsonDocument spectra = readJson(spectraPath);
    if (!spectra.isArray())
        fail(QStringLiteral("'%1' must hold an array of spectra").arg(spectraPath));
    QByteArray stream;
    try {
        // encodeSpectraStream reports invalid spectra by throwing a QString.
        stream = encodeSpectraStream(spectra.array());
    } catch (const QString& message) {
        fail(QStringLiteral("'%1': %2").arg(spectraPath, message));
    }
    QFile output(outputPath);
    // A short write or a failed flush counts as a write failure, like a failed open.
    if (!output.open(QIODevice::WriteOnly) || output.write(stream) != stream.size() || !output.flush())
        fail(QStringLiteral("cannot write '%1': %2").arg(outputPath, output.errorString()));
    return 0;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot open '%1': %2").arg(path, file.errorString()));
    return file.readAll();
}

std::unique_ptr<QTcpServer> makeServer(const Options& options)
{
    // Without --tls the plain QTcpServer serves HTTP.
    if (options.certificatePath.isEmpty())
        return std::make_unique<QTcpServer>();
    const QSslCertificate certificate(readFile(options.certificatePath), QSsl::Pem);
    // The key is read only as a PEM-encoded RSA key; a null result means it could not be parsed.
    const QSslKey key(readFile(options.keyPath), QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        fail(QStringLiteral("'%1' and '%2' are not a PEM certificate and RSA key")
                 .arg(options.certificatePath, options.keyPath));
    return std::make_unique<TlsServer>(certificate, key);
}

QByteArray requestLogLine(const HttpRequest& request)
{
    QJsonObject headers;
    // Headers sharing a name keep only the last value, since insert replaces an existing key; the
    // same holds for repeated query keys.
    for (const auto& header : request.headers)
        headers.insert(QString::fromLatin1(header.first), QString::fromLatin1(header.second));
    QJsonObject query;
    for (const auto& item : request.query.queryItems(QUrl::FullyDecoded))
        query.insert(item.first, item.second);
    const QJsonObject line{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                           {QStringLiteral("target"), QString::fromLatin1(request.target)},
                           {QStringLiteral("path"), request.path},
                           {QStringLiteral("query"), query},
                           {QStringLiteral("headers"), headers},
                           {QStringLiteral("body"), QString::fromUtf8(request.body)}};
    // Compact output plus '\n' gives one JSON line per request.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // --stream mode applies only with exactly two values after it; otherwise parseOptions rejects
    // "--stream" as an unexpected argument.
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--stream"))
        return writeStream(arguments[2], arguments[3]);

    const Options options = parseOptions(arguments);
    const QJsonDocument description = readJson(options.scenarioPath);
    std::unique_ptr<UnifiScenario> scenario;
    try {
        // The scenario constructor throws a QString when the description is invalid.
        scenario = std::make_unique<UnifiScenario>(description.object());
    } catch (const QString& message) {
        fail(QStringLiteral("'%1': %2").arg(options.scenarioPath, message));
    }

    // With no --log the file stays unopened, so the isOpen() check below skips logging.
    QFile log(options.logPath);
    if (!options.logPath.isEmpty() && !log.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(QStringLiteral("cannot open the request log '%1': %2").arg(options.logPath, log.errorString()));

    const std::unique_ptr<QTcpServer> listener = makeServer(options);
    QTcpServer& server = *listener;
    // Port 0 lets the system pick a free port, which serverPort() then reports.
    if (!server.listen(QHostAddress::LocalHost, 0))
        fail(QStringLiteral("cannot listen on 127.0.0.1: %1").arg(server.errorString()));
    std::printf("listening on 127.0.0.1:%u\n", unsigned(server.serverPort()));
    // Flushed at once because stdout is fully buffered when piped, and a reader waits for this
    // line.
    std::fflush(stdout);

    // Ends the event loop after the lifetime, whatever the request count.
    QTimer::singleShot(options.lifetimeSeconds * 1000, &application, &QCoreApplication::quit);
    // Counts requests across all connections; the lambdas capture it by reference, and it lives
    // until exec() returns.
    int served = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // Drains every pending connection, since one newConnection signal may cover several.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto* connection = new HttpConnection(socket);
            QObject::connect(connection, &HttpConnection::requestReceived, [&, connection](const HttpRequest& request) {
                if (log.isOpen()) {
                    log.write(requestLogLine(request));
                    log.flush();
                }
                // Counting happens after respond(); the 200 ms delay before quit lets the event
                // loop write out that last answer.
                connection->respond(scenario->answer(request));
                // The last request allowed is answered before the server goes.
                if (++served >= options.maxRequests)
                    QTimer::singleShot(200, &application, &QCoreApplication::quit);
            });
        }
    });
    return application.exec();
}
