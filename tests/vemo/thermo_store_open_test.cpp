// Which backend reads a file, and what a file that no backend can read, a damaged store or a store that
// injects failures gives: always a vemo::Exception naming the file, never a crash.
#include "platform/vemo/thermo_interface.h"
#include "platform/vemo/vemo_exceptions.h"
#include "thermo_store_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

namespace {

// One level-1 scan with two points; every store in these tests starts from this description, so
// each damage case begins from a store that reads cleanly.
const char* const kOneScan = R"({"ms_scans": [{"level": 1, "mz": [100, 200], "intensity": [1, 2]}]})";

// Writes `bytes` to `path`, replacing any earlier content; in this void helper a failed ASSERT
// only returns from the helper, and the caller's check on the file then fails.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Opens `path` and reads its first MS scan; gives the text of the vemo::Exception that stops it.
template <typename ExpectedException = vemo::Exception>
std::string failureReading(const QString& path)
{
    // Follows the order a real read uses: init, choose the file, select the MS controller, then
    // fetch a scan, so a refusal at any of these steps is caught here. The unique_ptr takes the
    // returned scan when the read succeeds.
    try {
        vemo::ThermoInterface interface;
        interface.initInterface();
        interface.setInputFile(path);
        interface.setMSController();
        std::unique_ptr<vemo::Scan> scan(interface.getNextMSScan());
    } catch (const ExpectedException& e) {
        return e.what();
    }
    // Reaching here means every step succeeded; the empty result then also fails the caller's
    // comparison with a non-empty expected message.
    ADD_FAILURE() << "no exception reading " << path.toStdString();
    return {};
}

TEST(ThermoRawBackends, FilesNoBackendReadsAreRefusedWithTheirName)
{
    // The store itself is not read here; the fixture only supplies a temporary directory for the
    // hand-written files.
    const ThermoStoreFixture raw(kOneScan);
    // The slash is appended so that each expected message can be built as `dir` plus a file name.
    const std::string dir = raw.tempPath("").toStdString() + "/";

    // Two leading bytes, then "Finnigan" with a zero byte after each character, then 1000 zero
    // bytes: 2 + 16 + 1000 = 1018 bytes, the file size the decoder reports.
    QByteArray finnigan("\x01\xA1", 2);
    for (char c : QByteArray("Finnigan"))
        finnigan.append(c).append('\0');
    finnigan.append(QByteArray(1000, '\0'));
    writeBytes(raw.tempPath("real.raw"), finnigan);
    // A raw file goes to the raw-file decoder, which finds this one too short.
    EXPECT_EQ(failureReading(raw.tempPath("real.raw")),
              "Thermo raw file '" + dir +
                  "real.raw': the file is truncated or damaged: the file header (1356 bytes at offset 0) lies "
                  "beyond its end (1018 bytes)");

    // A short text file and an empty file both fail identification and get the same message,
    // naming neither a raw file nor a store.
    writeBytes(raw.tempPath("text.raw"), "scan 1\n");
    EXPECT_EQ(failureReading(raw.tempPath("text.raw")),
              dir + "text.raw is neither a Thermo raw file nor a substitute store (docs/internals/thermo-store.md)");
    writeBytes(raw.tempPath("empty.raw"), "");
    EXPECT_EQ(failureReading(raw.tempPath("empty.raw")),
              dir + "empty.raw is neither a Thermo raw file nor a substitute store (docs/internals/thermo-store.md)");

    // A genuine SQLite file with a `store_info` table is recognised as SQLite but is still refused
    // as a substitute store.
    testsupport::execSql(raw.tempPath("other.raw"), "CREATE TABLE t (x); CREATE TABLE store_info (key, value);");
    EXPECT_EQ(failureReading(raw.tempPath("other.raw")),
              dir + "other.raw is an SQLite file but not a Thermo substitute store (docs/internals/thermo-store.md)");

    // A path that does not exist fails at open, and the message carries the system's error text.
    EXPECT_EQ(failureReading(raw.tempPath("missing.raw")),
              "Unable to open Thermo raw file " + dir + "missing.raw: No such file or directory");
}

// Each case damages one part of an otherwise valid store with a single SQL statement, and the
// message must name both the store and the damage.
TEST(ThermoRawBackends, DamagedStoresAreRefusedNamingTheScan)
{
    struct Case {
        const char* sql;
        const char* message;  // after the store's path
    };
    const Case cases[] = {
        {"UPDATE store_info SET value = '7' WHERE key = 'version'",
         " has version 7; this build reads version 1 (rebuild it with ventrel-fixture thermo)"},
        {"UPDATE ms_scans SET mz = x'00010203040506'",
         " is damaged: MS scan 1: mz is not an array of float64 values (7 bytes)"},
        {"UPDATE ms_scans SET intensity = x'0000000000000000'", ": MS scan 1: 2 m/z values but 1 intensities"},
        {"UPDATE ms_scans SET mz = x'000000000000f87f0000000000005940'", ": MS scan 1: a point is not a finite number"},
        {"DELETE FROM acquisition", " is damaged: the acquisition table has no row"},
        {"UPDATE store_info SET key = NULL WHERE key = 'format'",
         " is an SQLite file but not a Thermo substitute store (docs/internals/thermo-store.md)"},
        {"DROP TABLE ms_scans", " cannot be read as a store of version 1: no such table: ms_scans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // A fresh store for every case keeps the damage from one statement out of the next case.
        const ThermoStoreFixture raw(kOneScan);
        testsupport::execSql(raw.path(), c.sql);
        const std::string text = failureReading(raw.path());
        // The store's path may appear anywhere in the message, while the case's text must end it,
        // so the wording before the path is left free.
        EXPECT_NE(text.find(raw.path().toStdString()), std::string::npos) << text;
        // The size check comes first: when the message is longer than the text, `text.size() -
        // strlen(...)` would wrap around, and `compare` would then throw instead of failing.
        EXPECT_TRUE(text.size() >= strlen(c.message) &&
                    text.compare(text.size() - strlen(c.message), std::string::npos, c.message) == 0)
            << text;
    }
}

TEST(ThermoRawBackends, AStoreFailsTheOperationsItNamesWithItsMessage)
{
    // Three scans, with failures named for MS scan 2 and for analog traces, so the test can show
    // that only the named operations fail.
    const ThermoStoreFixture raw(R"({
      "ms_scans": [{"level": 1}, {"level": 1}, {"level": 1}],
      "failures": [{"operation": "ms_scan", "number": 2, "message": "scan 2 is unreadable"},
                   {"operation": "analog_trace", "message": "no analog device"}]})");
    vemo::ThermoInterface interface;
    interface.initInterface();
    interface.setInputFile(raw.path());
    interface.setMSController();
    std::unique_ptr<vemo::Scan> first(interface.getNextMSScan());
    // Scan 1 is not named, so it reads normally.
    EXPECT_TRUE(first);
    try {
        // The result is not kept because the call must throw; `FAIL()` only runs if it returns.
        interface.getNextMSScan();
        FAIL() << "scan 2 was read";
    } catch (const vemo::ThermoInterfaceException& e) {
        EXPECT_STREQ(e.what(), "scan 2 is unreadable");
    }
    // A named failure does not stop the reader, and the call after it returns a scan again.
    std::unique_ptr<vemo::Scan> third(interface.getNextMSScan());
    EXPECT_TRUE(third) << "only the named scan fails";
    interface.setAnalogController();
    QVector<double> times;
    QVector<double> values;
    // The `analog_trace` failure names no number, and this request for trace 3 fails with it.
    EXPECT_THROW(interface.getChromatogram(3, times, values), vemo::ThermoInterfaceException);

    // An `open` failure refuses the store outright. Here the helper catches only
    // `ThermoInterfaceException`, so the message must come from that type.
    const ThermoStoreFixture refusing(R"({"failures": [{"operation": "open", "message": "licence expired"}]})");
    EXPECT_EQ(failureReading<vemo::ThermoInterfaceException>(refusing.path()), "licence expired");
}

}  // namespace
