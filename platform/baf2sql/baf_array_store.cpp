/*
 * Opens one store file read-only through SQLite and answers the element count and the values of an
 * array by id. The constructor checks the file in this order: it exists, it is a regular file, it
 * starts with the SQLite header, it opens, store_info gives the format and version, and failures
 * can be read. Only then are the two per-array statements prepared. elementCount and read both use
 * findArray, which leaves its statement on the row, so each of them reads the columns and then
 * resets it.
 */
#include "platform/baf2sql/baf_array_store.h"

#include "platform/little_endian_values.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>

namespace baf2sql {

namespace fs = std::filesystem;

namespace {

// Bytes per stored double: a BLOB of 24 bytes holds 3 values.
constexpr std::size_t kValueBytes = 8;

std::string columnText(sqlite3_stmt* statement, int column)
{
    // sqlite3_column_text is called before sqlite3_column_bytes, the order SQLite documents for
    // getting the length of the converted text; a NULL column gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

}  // namespace

std::string notAStoreMessage(const std::string& bafPath)
{
    // Used alone when the file is not SQLite, and with a reason appended by checkFormat when it is
    // SQLite but carries no store mark.
    return "'" + bafPath +
           "' is not a BAF array store of this build: BAF files written by Bruker software are read only by "
           "Bruker's baf2sql library, which this build does not include (docs/internals/baf-store.md says how to write "
           "a "
           "readable acquisition with: ventrel-fixture baf DESCRIPTION.json OUT.d)";
}

ArrayStore::ArrayStore(const std::string& bafPath) : path_(bafPath)
{
    std::error_code error;
    // The error_code overload makes a missing path show up in the status instead of throwing, so
    // the checks below can give their own messages.
    const fs::file_status status = fs::status(fs::u8path(bafPath), error);
    if (!fs::exists(status))
        throw StoreError("BAF file not found: '" + bafPath + "'");
    if (!fs::is_regular_file(status))
        throw StoreError("'" + bafPath + "' is not a BAF file (not a regular file)");
    // Checking the header before opening gives a vendor BAF file the explanatory message rather
    // than an SQLite error.
    if (!isSqliteFile(bafPath))
        throw StoreError(notAStoreMessage(bafPath));
    if (sqlite3_open_v2(bafPath.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails, so the reason is read from that
        // handle and the handle is then closed; a null handle means no memory could be had.
        const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("BAF array store '" + bafPath + "' cannot be opened (" + reason + ")");
    }
    try {
        checkFormat();
        loadFailures();
        lengthStatement_ = prepare("SELECT typeof(doubles), length(doubles) FROM arrays WHERE id = ?1");
        valuesStatement_ = prepare("SELECT typeof(doubles), doubles FROM arrays WHERE id = ?1");
    } catch (...) {
        for (sqlite3_stmt* statement : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
        throw;
    }
}

ArrayStore::~ArrayStore()
{
    for (sqlite3_stmt* statement : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void ArrayStore::fail(const std::string& what) const
{
    throw StoreError("BAF array store '" + path_ + "': " + what);
}

sqlite3_stmt* ArrayStore::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(std::string("cannot be read (") + sqlite3_errmsg(db_) + ")");
    }
    // Recorded so that the destructor, or the constructor's cleanup, finalizes it.
    statements_.push_back(statement);
    return statement;
}

void ArrayStore::checkFormat()
{
    sqlite3_stmt* statement = nullptr;
    // Another SQLite file in the place of analysis.baf lacks the store's tables.
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM store_info", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw StoreError(notAStoreMessage(path_) + "; it is an SQLite file without the store's tables");
    }
    statements_.push_back(statement);
    std::map<std::string, std::string> info;
    // A key that appears twice keeps the later row's value; a missing key reads as an empty string
    // through operator[].
    while (sqlite3_step(statement) == SQLITE_ROW)
        info[columnText(statement, 0)] = columnText(statement, 1);
    // A different format mark means the file is not a store, while the right mark with another
    // version is reported as an unsupported version.
    if (info["format"] != kStoreFormat)
        throw StoreError(notAStoreMessage(path_) + "; its store_info names format '" + info["format"] + "'");
    if (info["version"] != std::to_string(kStoreVersion))
        fail("store version " + info["version"] + " is not supported (this library reads version " +
             std::to_string(kStoreVersion) + ")");
}

void ArrayStore::loadFailures()
{
    sqlite3_stmt* statement = prepare("SELECT operation, array_id, message FROM failures ORDER BY rowid");
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string name = columnText(statement, 0);
        const std::optional<Operation> operation = operationFromName(name);
        if (!operation)
            fail("failures names an unknown operation '" + name + "'");
        InjectedFailure failure;
        failure.operation = *operation;
        // A NULL array_id makes the failure apply to every array of the operation.
        if (sqlite3_column_type(statement, 1) != SQLITE_NULL) {
            if (!operationTakesArray(*operation))
                fail("a failure of " + name + " cannot name an array");
            failure.arrayId = static_cast<uint64_t>(sqlite3_column_int64(statement, 1));
        }
        failure.message = columnText(statement, 2);
        failures_.push_back(std::move(failure));
    }
}

void ArrayStore::failIfInjected(Operation operation, std::optional<uint64_t> arrayId) const
{
    for (const InjectedFailure& failure : failures_) {
        // The first matching row in rowid order wins. For example, the rows (ReadDouble, 7) and
        // (ReadDouble, none) make array 7 throw the first message and every other array the
        // second.
        if (failure.operation == operation && (!failure.arrayId || failure.arrayId == arrayId))
            throw StoreError(failure.message);
    }
}

bool ArrayStore::findArray(sqlite3_stmt* statement, uint64_t id)
{
    // The reset comes first because the statement may still sit on a row or an error from its
    // previous use.
    sqlite3_reset(statement);
    // Ids beyond the signed 64-bit range cannot be row ids, so no array has them.
    if (id > static_cast<uint64_t>(std::numeric_limits<sqlite3_int64>::max()))
        return false;
    sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(id));
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        fail("array " + std::to_string(id) + " cannot be read (" + sqlite3_errmsg(db_) + ")");
    return false;
}

void ArrayStore::checkArray(uint64_t id, const std::string& type, uint64_t bytes) const
{
    if (type != "blob")
        fail("array " + std::to_string(id) + " is damaged: it holds a " + type + " value, not a BLOB of doubles");
    if (bytes % kValueBytes != 0)
        fail("array " + std::to_string(id) + " is damaged: its " + std::to_string(bytes) +
             " bytes are not a whole number of 8-byte values");
}

uint64_t ArrayStore::elementCount(uint64_t id)
{
    // Checked before the lookup, so an injected failure applies even to an id the store lacks.
    failIfInjected(Operation::GetNumElements, id);
    if (!findArray(lengthStatement_, id))
        fail("no array with id " + std::to_string(id));
    const std::string type = columnText(lengthStatement_, 0);
    const auto bytes = static_cast<uint64_t>(sqlite3_column_int64(lengthStatement_, 1));
    // The columns are copied out first; the reset then frees the statement for the next call.
    sqlite3_reset(lengthStatement_);
    checkArray(id, type, bytes);
    return bytes / kValueBytes;
}

void ArrayStore::read(uint64_t id, double* out)
{
    failIfInjected(Operation::ReadDouble, id);
    if (!findArray(valuesStatement_, id))
        fail("no array with id " + std::to_string(id));
    const std::string type = columnText(valuesStatement_, 0);
    // The BLOB pointer is taken before its byte count and stays valid only until the statement is
    // reset, so decoding has to come before the reset at the end.
    const void* blob = sqlite3_column_blob(valuesStatement_, 1);
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(valuesStatement_, 1));
    try {
        checkArray(id, type, bytes);
        if (!out && bytes > 0)
            fail("no buffer given for the values of array " + std::to_string(id));
    } catch (...) {
        // Resets on any error, so the statement is not left on the row.
        sqlite3_reset(valuesStatement_);
        throw;
    }
    // For example, a 16-byte BLOB decodes 2 values into out.
    standin::decodeLittleEndian(blob, bytes / kValueBytes, out);
    sqlite3_reset(valuesStatement_);
}

}  // namespace baf2sql
