// What a UNIFI conversion protects: the access token appears only in the Authorization header (never
// on the console, in the echo, in the log file or in the echoed spectrum-info list) and goes to no
// server whose certificate fails; the extra headers go with every request; the temporary files are
// private to the user and are gone even after Ctrl-C.
#include "unifi_conversion_support.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

namespace {

using conversion::describe;
using unifitest::Server;

class UnifiSecurity : public unifitest::UnifiConversion {};

TEST_F(UnifiSecurity, TokenIsSentButNeverShown)
{
    // A server that repeats the token in its spectrum-info list.
    const QJsonArray infos{QJsonObject{{"name", "PDA for " + unifitest::kToken}, {"id", "pda"}}};
    const Server server(
        dir.path(), withAccess({{"mse", QJsonObject{{"low", unifitest::lowEnergyRun(2)}}},
                                {"uv", QJsonObject{{"infos", infos},
                                                   {"spectra", QJsonArray{QJsonObject{{"retentionTime", 0.5}}}}}}}));
    const QString logFile = dir.filePath("run.log");
    const QStringList arguments{"-v", "3", "-l", logFile, "-u", "-m", "MSE", "-U", access(server), "sample", output};
    const testsupport::ProcessResult run = testsupport::runProgram(testsupport::ventrelBinary(), arguments, dir.path(),
                                                                   conversion::environment(environment()));
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    ASSERT_FALSE(server.requests().isEmpty());
    for (const QJsonObject& request : server.requests())
        EXPECT_EQ(request["headers"].toObject()["Authorization"].toString(), "Bearer " + unifitest::kToken);

    EXPECT_FALSE(run.out.contains(unifitest::kToken)) << run.out.toStdString();
    EXPECT_FALSE(run.err.contains(unifitest::kToken)) << run.err.toStdString();
    EXPECT_FALSE(testsupport::readTextFile(logFile).contains(unifitest::kToken));
    EXPECT_TRUE(run.outLines().contains("arg 9: '" + access(server).replace(unifitest::kToken, "***") + "'"));
    EXPECT_TRUE(run.out.contains("PDA for ***")) << run.out.toStdString();
}

// A server whose certificate cannot be trusted (here a self-signed one) gets no request at all.
TEST_F(UnifiSecurity, CertificateErrorsAreNeverIgnored)
{
    const QString certificates = testsupport::testDataDir() + "/unifi/";
    const Server server(dir.path(), withAccess({{"mse", QJsonObject{{"low", unifitest::lowEnergyRun(2)}}}}),
                        {"--tls", certificates + "self-signed.crt", certificates + "self-signed.key"});
    const QString https = server.baseUrl().replace("http:", "https:");
    const conversion::Run run = conversion::ventrel(
        {"-m", "MSE", "-U", "url:" + https + "|token:" + unifitest::kToken + "|id:sr-1", "sample", output}, dir.path(),
        environment());
    EXPECT_EQ(run.status, 1) << describe(run);
    ASSERT_FALSE(run.problems().isEmpty()) << describe(run);
    EXPECT_EQ(run.problems()[0], "[ERROR] Network error: 6 - SSL handshake failed") << describe(run);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(output));
}

// A redirect within the same server is followed (token included); one to another server ends the
// conversion, and that server hears nothing.
TEST_F(UnifiSecurity, RedirectsAreFollowedOnlyWithinTheSameServer)
{
    QTemporaryDir otherDir;
    ASSERT_TRUE(otherDir.isValid());
    const QJsonObject sample = withAccess({{"mse", QJsonObject{{"low", unifitest::lowEnergyRun(2)}}}});
    const Server other(otherDir.path(), sample);
    const QString countPath = "/sampleresults(sr-1)/spectra/mass.mse/$count";
    const struct {
        const char* name;
        QString location;
        int status;
        int countRequests;
    } cases[] = {
        {"same server", "/unifi/v1" + countPath + "?$filter=energyLevel eq 'Low'", 0, 2},
        {"another server", other.baseUrl() + countPath, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output);
        QJsonObject scenario = sample;
        scenario["faults"] = QJsonArray{QJsonObject{{"request", "count"}, {"status", 302}, {"location", c.location}}};
        const Server server(dir.path(), scenario);
        const conversion::Run run = convert(server, {"-m", "MSE"});
        EXPECT_EQ(run.status, c.status) << describe(run);
        EXPECT_TRUE(other.requests().isEmpty());
        int countRequests = 0;
        for (const QJsonObject& request : server.requests()) {
            EXPECT_EQ(request["headers"].toObject()["Authorization"].toString(), "Bearer " + unifitest::kToken);
            countRequests += request["path"].toString().endsWith("$count") ? 1 : 0;
        }
        EXPECT_EQ(countRequests, c.countRequests);
        if (c.status != 0) {
            ASSERT_FALSE(run.problems().isEmpty()) << describe(run);
            EXPECT_TRUE(run.problems()[0].startsWith("[ERROR] Network error: 11 - ")) << describe(run);
        }
    }
}

TEST_F(UnifiSecurity, TokenIsMaskedWhereverTheCommandLineIsRepeated)
{
    const struct {
        const char* name;
        QStringList arguments;
        QString echoed;
    } cases[] = {
        {"own argument", {"-U", "token:" + unifitest::kToken + "|id:x"}, "arg 2: 'token:***|id:x'"},
        {"clustered", {"-uUid:x|token:" + unifitest::kToken}, "arg 1: '-uUid:x|token:***'"},
        {"token with colons, empty items",
         {"-U", "|token:" + unifitest::kToken + ":more||id:x"},
         "arg 2: '|token:***||id:x'"},
        {"bad item", {"-U", ":x|token:" + unifitest::kToken}, "arg 2: ':x|token:***'"},
        // After the paths the parser reads no option, but the token is still the user's.
        {"after the paths", {"in", "out", "-U", "token:" + unifitest::kToken + "|id:x"}, "arg 4: 'token:***|id:x'"},
        {"after the paths, joined", {"in", "out", "-Utoken:" + unifitest::kToken}, "arg 3: '-Utoken:***'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ProcessResult run =
            testsupport::runProgram(testsupport::ventrelBinary(), c.arguments, dir.path(), conversion::environment());
        EXPECT_TRUE(run.outLines().contains(c.echoed)) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(unifitest::kToken)) << run.out.toStdString();
        EXPECT_FALSE(run.err.contains(unifitest::kToken)) << run.err.toStdString();
    }
}

TEST_F(UnifiSecurity, ExtraHeadersGoWithEveryRequest)
{
    const Server server(dir.path(), withAccess({{"dda", QJsonArray{unifitest::ddaSpectrum(
                                                            1.0, 0, 1, QJsonArray{unifitest::scan({100.0}, {5})})}}}));
    const conversion::Run run = convert(server, {"-m", "DDS", "-v", "2"}, "|headers:X-A=1;;bad;X-B=2");
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(run.problems(), QStringList{"[WARNING] Unable to parse UNIFI header: 'bad'"});
    EXPECT_TRUE(run.logged("[INFO] Adding raw header: 'X-A'='1'")) << describe(run);
    EXPECT_TRUE(run.logged("[INFO] Adding raw header: 'X-B'='2'")) << describe(run);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    for (const QJsonObject& request : requests) {
        const QJsonObject headers = request["headers"].toObject();
        EXPECT_EQ(headers["X-A"].toString(), "1");
        EXPECT_EQ(headers["X-B"].toString(), "2");
        EXPECT_FALSE(headers.contains("bad"));
    }
}

// Ctrl-C while a page is awaited: the conversion ends as interrupted, and the temporary files, which
// exist until then and are readable by their owner only, are gone.
TEST_F(UnifiSecurity, InterruptedDownloadLeavesNoTemporaryFiles)
{
    const Server server(
        dir.path(),
        withAccess({{"mse", QJsonObject{{"low", unifitest::lowEnergyRun(120)}}},
                    {"faults", QJsonArray{QJsonObject{{"request", "mse-low"}, {"skip", 50}, {"stall", true}}}}}));
    QProcess process;
    process.setProcessEnvironment(conversion::environment(environment()));
    process.setWorkingDirectory(dir.path());
    process.start(testsupport::ventrelBinary(), {"-m", "MSE", "-U", access(server), "sample", output});
    ASSERT_TRUE(process.waitForStarted(10000));

    QElapsedTimer waited;
    waited.start();
    while (server.requests().size() < 3 && waited.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_EQ(server.requests().size(), 3) << "the stalled page was not asked for";
    const QFileInfoList files = QDir(temporaries).entryInfoList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(QRegularExpression("^High[a-zA-Z]{6}\\.bin$").match(files[0].fileName()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^Low[a-zA-Z]{6}\\.bin$").match(files[1].fileName()).hasMatch());
    for (const QFileInfo& file : files)
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  0);

    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);  // ended by the signal, as without the clean-up
    EXPECT_FALSE(QFile::exists(output));
    // TearDown checks that the temporary folder is empty.
}

}  // namespace
