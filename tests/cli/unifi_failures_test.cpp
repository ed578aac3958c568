// UNIFI conversions that cannot be done: the sample result cannot be counted (wrong token, no server),
// a spectra page fails or keeps being refused, or the mode is not one of the two the reader knows. Each
// ends with its reason, status 1 and no document.
#include "unifi_conversion_support.h"

namespace {

using conversion::describe;
using unifitest::Server;

// These two messages close every failing conversion in this file, the reader failure before the
// row failure; the MSMS case ends with the row failure alone, right after its mode error.
const QString kReaderFailure = QStringLiteral("[ERROR] Error during input file conversion");
const QString kRowFailure = QStringLiteral("[ERROR] Error during Unifi sample result conversion");

class UnifiFailure : public unifitest::UnifiConversion {
protected:
    // Sixty low-energy spectra fill one 50-spectrum packet and leave a second page at $skip=50,
    // which the fault in SpectraPageThatFails targets. Faults default to none.
    static QJsonObject scenario(const QJsonArray& faults = {})
    {
        return withAccess({{"mse", QJsonObject{{"low", unifitest::lowEnergyRun(60)}}}, {"faults", faults}});
    }
};

TEST_F(UnifiFailure, SampleResultThatCannotBeCounted)
{
    // One server serves all three cases, but only the wrong-token case points at it. The other two
    // URLs lead to a closed port or an unknown scheme.
    const Server server(dir.path(), scenario());
    // %1 gets each case's URL, so the count failure names the address the program was given.
    const QString countFailure = QStringLiteral("[ERROR] Unable to count the spectra of sample result 'sr-1' at %1");
    const struct {
        const char* name;
        QString url;
        QString token;
        QString networkError;
    } cases[] = {
        {"wrong token", server.baseUrl(), "wrong", "[ERROR] Network error: 204 - "},
        {"no server", "http://127.0.0.1:1/unifi/v1", unifitest::kToken, "[ERROR] Network error: 1 - "},
        {"no such protocol", "htp://127.0.0.1/unifi/v1", unifitest::kToken, "[ERROR] Network error: 301 - "},
    };
    // Each case yields four problems: Qt's network error code, then the count failure, the reader
    // failure and the row failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const conversion::Run run = conversion::ventrel(
            {"-m", "MSE", "-U", "url:" + c.url + "|token:" + c.token + "|id:sr-1", "sample", output}, dir.path(),
            environment());
        EXPECT_EQ(run.status, 1) << describe(run);
        const QStringList problems = run.problems();
        // Only the start of the first problem is checked, because the text after the Qt code comes
        // from the network layer.
        ASSERT_EQ(problems.size(), 4) << describe(run);
        EXPECT_TRUE(problems[0].startsWith(c.networkError)) << describe(run);
        // mid(1) drops the network error so that the remaining three compare exactly.
        EXPECT_EQ(problems.mid(1), (QStringList{countFailure.arg(c.url), kReaderFailure, kRowFailure}));
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(UnifiFailure, SpectraPageThatFails)
{
    // The first page at $skip=0 succeeds and the page at $skip=50 answers 404, so the download
    // fails partway. Qt reports a 404 as 203.
    const Server server(dir.path(), scenario({QJsonObject{{"request", "mse-low"}, {"skip", 50}, {"status", 404}}}));
    const conversion::Run run = convert(server, {"-m", "MSE"});
    EXPECT_EQ(run.status, 1) << describe(run);
    const QStringList problems = run.problems();
    ASSERT_EQ(problems.size(), 4) << describe(run);
    EXPECT_TRUE(problems[0].startsWith("[ERROR] Network error: 203 - ")) << describe(run);
    EXPECT_EQ(problems.mid(1),
              (QStringList{"[ERROR] Unable to download the spectra of sample result 'sr-1' from " + server.baseUrl(),
                           kReaderFailure, kRowFailure}));
    EXPECT_FALSE(QFile::exists(output));
}

// A page refused again and again is asked at most ten more times, each with a larger packet.
TEST_F(UnifiFailure, PageRefusedForeverIsGivenUpAfterTenRetries)
{
    // times -1 keeps the 429 on every ask of $skip=0, so each retry is refused too.
    const Server server(dir.path(),
                        scenario({QJsonObject{{"request", "mse-low"}, {"skip", 0}, {"status", 429}, {"times", -1}}}));
    const conversion::Run run = convert(server, {"-m", "MSE"});
    EXPECT_EQ(run.status, 1) << describe(run);
    // Gathers "skip/top" of each spectra page in order: the first ask with 50, then ten retries
    // growing by 10 up to 150, eleven asks in all, always at $skip=0.
    QStringList pages;
    for (const QJsonObject& request : server.requests())
        if (request["path"].toString().endsWith("mass.mse"))
            pages << request["query"].toObject()["$skip"].toString() + "/" +
                         request["query"].toObject()["$top"].toString();
    EXPECT_EQ(pages, (QStringList{"0/50", "0/60", "0/70", "0/80", "0/90", "0/100", "0/110", "0/120", "0/130", "0/140",
                                  "0/150"}));
    const QStringList problems = run.problems();
    // Fifteen problems in all; only the last four are compared.
    ASSERT_EQ(problems.size(), 15) << describe(run);
    EXPECT_EQ(problems.mid(11),
              (QStringList{"[ERROR] Giving up on the low energy spectra page at $skip=0 after 10 retries",
                           "[ERROR] Unable to download the spectra of sample result 'sr-1' from " + server.baseUrl(),
                           kReaderFailure, kRowFailure}));
}

// The page asked at $skip = count must be empty. A server that miscounted, or that ignores $skip and
// so never sends an empty page, fails the conversion at that page instead of being paged on.
TEST_F(UnifiFailure, SpectraBeyondTheCount)
{
    // In "counted too few", 120 spectra are served against a count of 60. Pages 0 and 50 are full,
    // and the page at 100, past the count, is not empty. In "$skip ignored", the page at 50
    // returns the same 50 spectra again instead of nothing.
    const struct {
        const char* name;
        QJsonObject scenario;
        QStringList pages;
        QString error;
    } cases[] = {
        {"counted too few",
         withAccess({{"mse", QJsonObject{{"low", unifitest::lowEnergyRun(120)}}}, {"count", 60}}),
         {"0", "50", "100"},
         "[ERROR] The server sent more spectra than the 60 it counted: the page at $skip=100 is not empty"},
        {"$skip ignored",
         withAccess({{"mse", QJsonObject{{"low", unifitest::lowEnergyRun(50)}}}, {"ignoreSkip", true}}),
         {"0", "50"},
         "[ERROR] The server sent more spectra than the 50 it counted: the page at $skip=50 is not empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Server server(dir.path(), c.scenario);
        const conversion::Run run = convert(server, {"-m", "MSE"});
        EXPECT_EQ(run.status, 1) << describe(run);
        QStringList pages;
        for (const QJsonObject& request : server.requests())
            if (request["path"].toString().endsWith("mass.mse"))
                pages << request["query"].toObject()["$skip"].toString();
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(run.problems(), (QStringList{c.error,
                                               "[ERROR] Unable to download the spectra of sample result 'sr-1' from " +
                                                   server.baseUrl(),
                                               kReaderFailure, kRowFailure}));
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(UnifiFailure, OnlyMseAndDdsAreRead)
{
    // No url or token is given and no server exists: MSMS is refused from the mode alone, before
    // any request.
    const conversion::Run run =
        conversion::ventrel({"-m", "MSMS", "-U", "id:sr-1", "sample", output}, dir.path(), environment());
    EXPECT_EQ(run.status, 1) << describe(run);
    // No reader failure appears between the mode error and the row failure.
    EXPECT_EQ(run.problems(), (QStringList{"[ERROR] Unexpected Acquisition mode: MSMS", kRowFailure}));
}

}  // namespace
