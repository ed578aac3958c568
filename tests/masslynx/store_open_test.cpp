// Opening a raw directory: what is missing or wrong is said at open, never later and never as a crash.
#include "c_api.h"
#include "raw_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// The smallest valid store: one TOF MS function with one scan of one point. It is used wherever a
// good store is needed before it is damaged or opened with a wrong kind.
const char* minimalDescription =
    R"({"functions": [{"type": "TOF MS", "scans": [{"rt": 1.0, "masses": [100], "intensities": [5]}]}]})";

// The store file inside the raw directory the fixture built. The damage cases rewrite this file
// directly, either with SQL or with plain text.
QString storeOf(const RawFixture& fixture)
{
    return QDir(fixture.path()).filePath(MASSLYNX_STORE_FILE_NAME);
}

// Opens `path`, expecting failure; gives the code and the message.
std::pair<int, std::string> openFailure(const std::string& path, int kind = MASSLYNX_INFO_READER)
{
    // reader.out() is where createRawReaderFromPath stores a handle. It is checked just below to
    // still be null.
    Reader reader;
    const int code = createRawReaderFromPath(path.c_str(), kind, reader.out());
    // Every failing test that goes through this helper also checks that no handle comes out of a
    // failed open.
    EXPECT_EQ(reader.handle, nullptr) << "a failed open must hand out no reader";
    // The message is fetched only for a nonzero code, so an open that unexpectedly succeeds gives
    // an empty message. It is read right after the open, before any other call can record a
    // different text for the same code.
    return {code, code == 0 ? std::string() : errorMessage(code)};
}

TEST(MassLynxStoreOpen, MissingDirectoryNamesThePath)
{
    QTemporaryDir dir;
    // The .raw path is never created inside the fresh temporary directory, so it cannot exist.
    const std::string path = dir.filePath("absent.raw").toStdString();
    const auto [code, message] = openFailure(path);
    EXPECT_EQ(code, MASSLYNX_NO_STORE);
    // The message is compared whole, so the path must come back exactly as it was passed.
    EXPECT_EQ(message, "MassLynx raw directory not found: " + path);
}

TEST(MassLynxStoreOpen, DirectoryWithoutStoreSaysWhatIsMissingAndHowToMakeIt)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath("empty.raw");
    // mkpath creates the .raw directory with nothing inside. The open therefore gets past the
    // existence check and fails on the missing store file.
    QDir().mkpath(raw);
    const auto [code, message] = openFailure(raw.toStdString());
    EXPECT_EQ(code, MASSLYNX_NO_STORE);
    // Only substrings are checked. The message must name the store file and give a builder command
    // line ending in this raw path.
    EXPECT_NE(message.find("has no substitute store ventrel-masslynx.sqlite"), std::string::npos) << message;
    EXPECT_NE(message.find("ventrel-fixture masslynx DESCRIPTION.json " + raw.toStdString()), std::string::npos)
        << message;
}

TEST(MassLynxStoreOpen, VendorDirectoryIsRecognisedAndExplained)
{
    // Any one of the files MassLynx always writes gives a vendor directory away.
    for (const char* file : {"_FUNC001.DAT", "_HEADER.TXT", "_FUNCTNS.INF", "_func002.dat"}) {
        // SCOPED_TRACE tags any failure with the file name being tried.
        SCOPED_TRACE(file);
        QTemporaryDir dir;
        const QString raw = dir.filePath("vendor.raw");
        // The raw directory exists only because of this one file, and its content plays no part.
        // The lowercase _func002.dat case means the name must be recognised regardless of letter
        // case and of the function number.
        testsupport::writeTextFile(raw + "/" + file, "binary");
        const auto [code, message] = openFailure(raw.toStdString());
        EXPECT_EQ(code, MASSLYNX_NO_STORE);
        EXPECT_NE(message.find("written by MassLynx itself"), std::string::npos) << message;
        EXPECT_NE(message.find("Waters MassLynx library"), std::string::npos) << message;
    }
}

TEST(MassLynxStoreOpen, PlainFileIsNotARawDirectory)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("file.raw");
    testsupport::writeTextFile(file, "not a directory");
    // A regular file at the .raw path must get its own message, not the "not found" one.
    const auto [code, message] = openFailure(file.toStdString());
    EXPECT_EQ(code, MASSLYNX_NO_STORE);
    EXPECT_EQ(message, "not a MassLynx raw directory: " + file.toStdString() + " is a file, not a directory");
}

TEST(MassLynxStoreOpen, EmptyPathAndNullOutputAreInvalidArguments)
{
    // An empty path is refused as an argument error, not reported as a missing directory.
    EXPECT_EQ(openFailure("").first, MASSLYNX_INVALID_ARGUMENT);
    // A null output pointer is refused even though /tmp exists, so the path is never examined as a
    // raw directory.
    EXPECT_EQ(createRawReaderFromPath("/tmp", MASSLYNX_INFO_READER, nullptr), MASSLYNX_INVALID_ARGUMENT);
}

TEST(MassLynxStoreOpen, UnknownReaderKindIsRefused)
{
    RawFixture fixture(minimalDescription);
    // The fixture is valid, so the refusal can only come from the kind. None of 0, 5 or -1 is
    // accepted.
    for (int kind : {0, 5, -1}) {
        const auto [code, message] = openFailure(fixture.pathText(), kind);
        EXPECT_EQ(code, MASSLYNX_UNSUPPORTED_KIND) << kind;
        EXPECT_EQ(message, "reader kind " + std::to_string(kind) + " is not offered");
    }
}

TEST(MassLynxStoreOpen, DamagedStoresFailAtOpenWithTheirReason)
{
    struct Case {
        const char* name;
        const char* sql;  // applied to a good store; nullptr: the store is overwritten with text
        const char* expected;
    };
    // Each case starts from a freshly built good store and breaks one thing. For example, "scan
    // gap" renumbers the only scan to 4, so the check finds 4 where 0 was expected.
    const Case cases[] = {
        {"not SQLite", nullptr, "cannot be read (file is not a database)"},
        {"another format", "UPDATE store_info SET value = 'other' WHERE key = 'format'",
         "not a MassLynx substitute store (store_info names format 'other')"},
        {"newer version", "UPDATE store_info SET value = '7' WHERE key = 'version'",
         "store version 7 is not supported (this library reads version 1)"},
        {"missing table", "DROP TABLE drift_bins", "cannot be read (no such table: drift_bins)"},
        {"scan gap", "UPDATE scans SET scan = 4",
         "scans of function 0 are not numbered 0, 1, 2, ... (scan 4 where 0 was expected)"},
        {"unknown type", "UPDATE functions SET type = 99",
         "function 0 has type 99, which function_types does not hold"},
        {"unknown failure operation", "INSERT INTO failures (operation, code) VALUES ('explode', 3)",
         "failures names the unknown operation 'explode'"},
        {"failure code 0", "INSERT INTO failures (operation, code) VALUES ('readScan', 0)",
         "failures gives code 0 for readScan, but 0 means success"},
        {"corrected without applied mass",
         "INSERT INTO lock_mass (can_correct, reference, stored_corrected, applied_lock_mass) VALUES (1, 556.3, 1, 0)",
         "lock_mass says the data is corrected but gives no positive applied_lock_mass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps one case's damage out of the next.
        RawFixture fixture(minimalDescription);
        if (c.sql)
            testsupport::execSql(storeOf(fixture), c.sql);
        else
            testsupport::writeTextFile(storeOf(fixture), "this is plain text, not a store");
        const auto [code, message] = openFailure(fixture.pathText());
        EXPECT_EQ(code, MASSLYNX_BAD_STORE);
        // Every damage report shares the prefix that names the store's full path. The case text
        // follows after ": ".
        EXPECT_EQ(message, "MassLynx substitute store " + storeOf(fixture).toStdString() + ": " + c.expected);
    }
}

// Opening reads the scan times through an index of their own; a store made before it had one opens alike.
TEST(MassLynxStoreOpen, StoreWithoutTheScanTimeIndexOpensAlike)
{
    // Three scans with distinct times, so each index must map to its own time.
    RawFixture fixture(R"({"functions": [{"type": "TOF MS", "scans": [{"rt": 1.0}, {"rt": 1.5}, {"rt": 2.25}]}]})");
    // With the index dropped, the count and the times must still match what was written.
    testsupport::execSql(storeOf(fixture), "DROP INDEX scan_times");
    Reader reader;
    ASSERT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_INFO_READER, reader.out()), MASSLYNX_OK);
    int count = 0;
    ASSERT_EQ(getScanCount(reader, 0, &count), MASSLYNX_OK);
    ASSERT_EQ(count, 3);
    const float expected[] = {1.0f, 1.5f, 2.25f};
    for (int s = 0; s < count; ++s) {
        float time = -1;
        ASSERT_EQ(getRetentionTime(reader, 0, s, &time), MASSLYNX_OK);
        // Exact float comparison holds because 1.0, 1.5 and 2.25 are exactly representable.
        EXPECT_EQ(time, expected[s]);
    }
}

TEST(MassLynxStoreOpen, CodesWithoutAMessageGiveANullText)
{
    Text text;
    // No message was ever recorded for 987654. The call still succeeds, but the text it gives is
    // null rather than an empty string.
    ASSERT_EQ(getErrorMessage(987654, &text), MASSLYNX_OK);
    EXPECT_TRUE(text.isNull());
    // A code of the library's own has a general text until a call records a more precise one.
    EXPECT_EQ(errorMessage(MASSLYNX_OUT_OF_MEMORY), "out of memory");
}

}  // namespace
