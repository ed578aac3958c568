// The baf2sql calls as the BAF reader relies on them: the cache name with its length protocol, arrays
// by id read back bit for bit, non-zero handles, every failure as 0 with a last-error text that says
// what is wrong, and failures a store injects.
#include "baf_test_acquisition.h"

#include "platform/baf2sql/baf_store_writer.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using baftest::cacheName;
using baftest::lastError;

namespace {

// Values whose bits must survive the store: signed zero, the smallest denormal, the largest double.
const std::vector<double> kAwkwardValues = {0.1, -0.0, 5e-324, 1.7976931348623157e308, -123456.789012345678, 1e-300};

// Each test gets a fresh temporary directory containing run.d, with the BAF path
// run.d/analysis.baf; writeStore fills that directory through StoreWriter.
class Baf2SqlCalls : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        directory = dir.filePath("run.d");
        ASSERT_TRUE(QDir().mkpath(directory));
        baf = directory + "/analysis.baf";
    }

    // Arrays 1 (the awkward values), 2 (empty) and 3 (two values); a cache with one spectrum.
    void writeStore(const std::vector<baf2sql::InjectedFailure>& failures = {})
    {
        baf2sql::StoreWriter writer(directory.toStdString());
        // Array ids are handed out in order from 1, and these asserts pin that order so the tests
        // can name arrays 1, 2 and 3 directly.
        ASSERT_EQ(writer.addArray(kAwkwardValues.data(), kAwkwardValues.size()), 1u);
        // A null pointer with a count of 0 still makes an array and uses up id 2.
        ASSERT_EQ(writer.addArray(nullptr, 0), 2u);
        const double two[] = {100.5, 200.25};
        ASSERT_EQ(writer.addArray(two, 2), 3u);
        baf2sql::CacheSpectrum spectrum;
        spectrum.id = 1;
        spectrum.acquisitionKey = writer.acquisitionKeyId({});
        // The one cached spectrum points its line m/z at array 3, the two-value array.
        spectrum.lineMzId = 3;
        writer.addSpectrum(spectrum);
        // Injected failures are stored in the store itself, so every later handle on it fails as
        // they describe.
        for (const baf2sql::InjectedFailure& failure : failures)
            writer.addFailure(failure);
        // Only finish puts the files in place; a writer dropped without it leaves nothing behind.
        writer.finish();
    }

    // Returns 0 when the store cannot be opened; the reason is then in lastError().
    uint64_t open() const { return baf2sql_array_open_storage(0, baf.toUtf8().constData()); }

    QTemporaryDir dir;
    QString directory;
    QString baf;
};

TEST_F(Baf2SqlCalls, CacheNameIsTheSqliteFileBesideTheBafFileWithTheLengthProtocol)
{
    writeStore();
    const std::string expected = (directory + "/analysis.sqlite").toStdString();
    const QByteArray path = baf.toUtf8();
    // The size includes the terminating NUL: a 40-character cache path gives 41.
    const auto needed = uint32_t(expected.size() + 1);
    // A null buffer with length 0 only asks for the size.
    EXPECT_EQ(baf2sql_get_sqlite_cache_filename(nullptr, 0, path.constData()), needed);

    // A buffer one byte short learns the size and is left alone.
    std::vector<char> buffer(needed, 'x');
    // A buffer one byte too small still gets the needed size back, but every byte stays 'x'.
    EXPECT_EQ(baf2sql_get_sqlite_cache_filename(buffer.data(), needed - 1, path.constData()), needed);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(needed, 'x'));

    EXPECT_EQ(baf2sql_get_sqlite_cache_filename(buffer.data(), needed, path.constData()), needed);
    EXPECT_EQ(std::string(buffer.data()), expected);
    // The name points at a real SQLite database that holds the Spectra table.
    EXPECT_TRUE(
        testsupport::queryRows(QString::fromStdString(expected), "SELECT name FROM sqlite_master").contains("Spectra"));
}

TEST_F(Baf2SqlCalls, ArraysReadBackBitForBitUnderNonZeroHandles)
{
    writeStore();
    const uint64_t first = open();
    const uint64_t second = open();
    ASSERT_NE(first, 0u) << lastError();
    ASSERT_NE(second, 0u) << lastError();
    // Two opens of one store give two distinct handles, each of which can be closed on its own.
    EXPECT_NE(first, second);

    // The count starts at 99, so a call that left it untouched would show.
    uint64_t count = 99;
    ASSERT_EQ(baf2sql_array_get_num_elements(first, 1, &count), 1) << lastError();
    ASSERT_EQ(count, kAwkwardValues.size());
    std::vector<double> values(count);
    ASSERT_EQ(baf2sql_array_read_double(first, 1, values.data()), 1) << lastError();
    // The values are compared by memcmp because -0.0 == 0.0 holds; only the bytes prove the sign
    // and the denormal survived.
    EXPECT_EQ(std::memcmp(values.data(), kAwkwardValues.data(), count * sizeof(double)), 0);

    // An empty array has no values; a null buffer is fine for it.
    ASSERT_EQ(baf2sql_array_get_num_elements(second, 2, &count), 1) << lastError();
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(baf2sql_array_read_double(second, 2, nullptr), 1) << lastError();

    baf2sql_array_close_storage(first);
    // After a close, the handle is refused with 0 and a text that names the handle.
    EXPECT_EQ(baf2sql_array_get_num_elements(first, 1, &count), 0);
    EXPECT_EQ(lastError(), "invalid baf2sql storage handle " + std::to_string(first) + " (not open)");
    // The other handle is untouched by the close.
    EXPECT_EQ(baf2sql_array_get_num_elements(second, 3, &count), 1) << lastError();
    EXPECT_EQ(count, 2u);
    baf2sql_array_close_storage(second);
    // Closing a handle twice, or closing handle 0, must return quietly.
    baf2sql_array_close_storage(second);  // a second close is harmless
    baf2sql_array_close_storage(0);
}

TEST_F(Baf2SqlCalls, LastErrorTextFollowsTheLengthProtocol)
{
    // A null path fails with 0 and sets the last-error text that the following lines read.
    EXPECT_EQ(baf2sql_array_open_storage(0, nullptr), 0u);
    const std::string text = "no BAF file given (null path)";
    EXPECT_EQ(baf2sql_get_last_error_string(nullptr, 0), text.size() + 1);
    // This 6-byte buffer receives the first 5 characters and a NUL, unlike the cache-name call,
    // which leaves a short buffer alone; either way the full size is returned.
    char shortBuffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(baf2sql_get_last_error_string(shortBuffer, sizeof shortBuffer), text.size() + 1);
    EXPECT_STREQ(shortBuffer, "no BA");
    // Reading the text does not clear it: it can be read again in full.
    EXPECT_EQ(lastError(), text);
}

// A damaged acquisition: what `spoil` does to a good one, and the start of the text each failing call
// leaves (after "%1", which stands for the BAF file's path).
struct Damage {
    const char* name;
    std::function<void(const QString& directory)> spoil;
    // Says whether the cache-name call must fail; openFails does the same for opening the store,
    // and error is the expected start of the text.
    bool cacheNameFails;
    bool openFails;
    std::string error;
};

// The ASSERTs here only leave this helper, so the calling test keeps running after a failed write.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Only the first "%1" is replaced; that is the only one the texts below hold.
std::string withPath(std::string text, const QString& path)
{
    const auto at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, path.toStdString());
    return text;
}

TEST_F(Baf2SqlCalls, DamagedAcquisitionsFailWithTextsThatSayWhy)
{
    // This text is shared by three cases: arbitrary bytes, an empty file, and an SQLite file
    // lacking the store's tables, which adds its own clause.
    const std::string vendorFile =
        "'%1' is not a BAF array store of this build: BAF files written by Bruker software are read only by "
        "Bruker's baf2sql library, which this build does not include (docs/internals/baf-store.md says how to write a "
        "readable acquisition with: ventrel-fixture baf DESCRIPTION.json OUT.d)";
    const std::vector<Damage> cases = {
        {"missing cache", [](const QString& d) { QFile::remove(d + "/analysis.sqlite"); }, true, false,
         "the BAF array store '%1' has no SQLite cache"},
        {"vendor BAF file", [](const QString& d) { writeFile(d + "/analysis.baf", QByteArray(4096, '\x01')); }, true,
         true, vendorFile},
        {"empty BAF file", [](const QString& d) { writeFile(d + "/analysis.baf", QByteArray()); }, true, true,
         vendorFile},
        {"cache in place of the store",
         [](const QString& d) {
             QFile::remove(d + "/analysis.baf");
             // The BAF file is replaced by a copy of the cache: valid SQLite, but without the
             // store's tables.
             QFile::copy(d + "/analysis.sqlite", d + "/analysis.baf");
         },
         true, true, vendorFile + "; it is an SQLite file without the store's tables"},
        {"other store version",
         [](const QString& d) {
             // Sets the store's version row to 2; only version 1 is read.
             testsupport::execSql(d + "/analysis.baf", "UPDATE store_info SET value = '2' WHERE key = 'version'");
         },
         true, true, "BAF array store '%1': store version 2 is not supported (this library reads version 1)"},
        {"BAF file is a directory",
         [](const QString& d) {
             QFile::remove(d + "/analysis.baf");
             // A directory now stands where the BAF file was, so it is not a regular file.
             QDir().mkpath(d + "/analysis.baf");
         },
         true, true, "'%1' is not a BAF file (not a regular file)"},
        {"unknown injected operation",
         [](const QString& d) {
             // The failure row names an operation that the store does not know, and this makes the
             // whole store refused, not just that operation.
             testsupport::execSql(d + "/analysis.baf",
                                  "INSERT INTO failures VALUES ('baf2sql_array_read_float', NULL, 'x')");
         },
         true, true, "BAF array store '%1': failures names an unknown operation 'baf2sql_array_read_float'"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        writeStore();
        c.spoil(directory);
        // Only the missing-cache case lets open succeed; every other damage breaks both calls.
        EXPECT_EQ(cacheName(baf), c.cacheNameFails ? "" : (directory + "/analysis.sqlite").toStdString());
        if (c.cacheNameFails) {
            // Only a prefix is compared, because the library may append more detail after it.
            EXPECT_EQ(lastError().substr(0, withPath(c.error, baf).size()), withPath(c.error, baf));
        }
        const uint64_t handle = open();
        EXPECT_EQ(handle == 0, c.openFails);
        if (c.openFails) {
            EXPECT_EQ(lastError().substr(0, withPath(c.error, baf).size()), withPath(c.error, baf));
        }
        // The handle is closed even when it is 0, which is harmless.
        baf2sql_array_close_storage(handle);
        // Wiping and recreating run.d means the next case starts empty; the directory-shaped
        // analysis.baf would otherwise outlive writeStore.
        QDir(directory).removeRecursively();
        QDir().mkpath(directory);
    }
}

TEST_F(Baf2SqlCalls, UnknownAndDamagedArraysFailWithTheirIds)
{
    writeStore();
    // Array 7 holds 12 zero bytes, which is not a multiple of 8, and array 8 holds a text value
    // instead of a BLOB.
    testsupport::execSql(baf, "INSERT INTO arrays VALUES (7, zeroblob(12)), (8, 'text')");
    const uint64_t handle = open();
    ASSERT_NE(handle, 0u) << lastError();
    const std::string store = "BAF array store '" + baf.toStdString() + "': ";
    uint64_t count = 0;
    double value = 0;
    // The id 1<<63 checks that ids are printed unsigned, as 9223372036854775808.
    const struct {
        uint64_t id;
        std::string error;
    } cases[] = {
        {99, "no array with id 99"},
        {uint64_t(1) << 63, "no array with id 9223372036854775808"},
        {7, "array 7 is damaged: its 12 bytes are not a whole number of 8-byte values"},
        {8, "array 8 is damaged: it holds a text value, not a BLOB of doubles"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(baf2sql_array_get_num_elements(handle, c.id, &count), 0);
        EXPECT_EQ(lastError(), store + c.error);
        // Reading gives the same text as counting for each bad id.
        EXPECT_EQ(baf2sql_array_read_double(handle, c.id, &value), 0);
        EXPECT_EQ(lastError(), store + c.error);
    }
    // A null buffer for an array with values is refused instead of written through.
    EXPECT_EQ(baf2sql_array_read_double(handle, 3, nullptr), 0);
    // Array 3 holds two values, so the null buffer is refused rather than written through.
    EXPECT_EQ(lastError(), store + "no buffer given for the values of array 3");
    // A null count pointer is refused the same way, with 0.
    EXPECT_EQ(baf2sql_array_get_num_elements(handle, 3, nullptr), 0);
    baf2sql_array_close_storage(handle);
}

TEST_F(Baf2SqlCalls, InjectedFailuresHitTheirOperationAndArrayOnly)
{
    using baf2sql::Operation;
    // Each failure is bound to an operation and an array id: ReadDouble on array 3, and
    // GetNumElements on array 1.
    writeStore({{Operation::ReadDouble, 3, "array 3 is unreadable"}, {Operation::GetNumElements, 1, "no count for 1"}});
    const uint64_t handle = open();
    ASSERT_NE(handle, 0u) << lastError();
    uint64_t count = 0;
    std::vector<double> values(8);
    // Counting array 3 is not affected, because only reading it is injected.
    EXPECT_EQ(baf2sql_array_get_num_elements(handle, 3, &count), 1);
    EXPECT_EQ(baf2sql_array_read_double(handle, 3, values.data()), 0);
    EXPECT_EQ(lastError(), "array 3 is unreadable");
    EXPECT_EQ(baf2sql_array_get_num_elements(handle, 1, &count), 0);
    EXPECT_EQ(lastError(), "no count for 1");
    // Array 1 can still be read even though its count fails; 8 slots are enough for its 6 values.
    EXPECT_EQ(baf2sql_array_read_double(handle, 1, values.data()), 1);
    baf2sql_array_close_storage(handle);

    // With no array id, the failure applies to the operation as a whole; writeStore replaces the
    // earlier store.
    writeStore({{Operation::OpenStorage, std::nullopt, "storage refused"}});
    EXPECT_EQ(open(), 0u);
    EXPECT_EQ(lastError(), "storage refused");
    // Refusing open leaves the cache-name call working, and the next store shows the reverse.
    EXPECT_FALSE(cacheName(baf).empty()) << lastError();

    writeStore({{Operation::CacheFileName, std::nullopt, "no cache today"}});
    EXPECT_EQ(cacheName(baf), "");
    EXPECT_EQ(lastError(), "no cache today");
    const uint64_t opened = open();
    EXPECT_NE(opened, 0u) << lastError();
    baf2sql_array_close_storage(opened);
}

TEST_F(Baf2SqlCalls, WriterRefusesWhatTheCacheCannotHoldAndLeavesNoPartialFiles)
{
    {
        baf2sql::StoreWriter writer(directory.toStdString());
        baf2sql::CacheSpectrum spectrum;
        spectrum.id = 4;
        writer.addSpectrum(spectrum);
        // Adding spectrum id 4 a second time throws.
        EXPECT_THROW(writer.addSpectrum(spectrum), std::invalid_argument);
        // A failure of OpenStorage that names an array is refused.
        EXPECT_THROW(writer.addFailure({baf2sql::Operation::OpenStorage, 1, "x"}), std::invalid_argument);
    }
    // Not finished: nothing was put in place and nothing is left over.
    EXPECT_TRUE(QDir(directory).entryList(QDir::Files).isEmpty())
        << QDir(directory).entryList().join(" ").toStdString();
    // The constructor throws when the target directory does not exist.
    EXPECT_THROW(baf2sql::StoreWriter(dir.filePath("missing.d").toStdString()), std::runtime_error);
}

}  // namespace
