// The reading side of a BAF array store: one open `analysis.baf` of ours, with its arrays read on
// demand through prepared statements. Used from one thread at a time.
#pragma once

#include "platform/baf2sql/baf_store_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace baf2sql {

class ArrayStore {
public:
    // Opens the store `bafPath`; throws StoreError saying what is missing or wrong, in particular
    // when the file is a BAF file written by Bruker software rather than a store.
    explicit ArrayStore(const std::string& bafPath);
    ~ArrayStore();
    ArrayStore(const ArrayStore&) = delete;
    ArrayStore& operator=(const ArrayStore&) = delete;

    const std::string& path() const { return path_; }

    // The number of values of array `id`; throws StoreError for an unknown or damaged array.
    uint64_t elementCount(uint64_t id);
    // Copies the values of array `id` into `out` (room for elementCount(id) values; may be null for an
    // empty array).
    void read(uint64_t id, double* out);

    // Throws the failure the store injects for this call, if any.
    void failIfInjected(Operation operation, std::optional<uint64_t> arrayId = std::nullopt) const;

private:
    void checkFormat();
    void loadFailures();
    sqlite3_stmt* prepare(const char* sql);
    // Steps `statement` for array `id`; false when the store has no such array.
    bool findArray(sqlite3_stmt* statement, uint64_t id);
    // Throws unless an array of SQL type `type` and `bytes` bytes is a whole array of doubles.
    void checkArray(uint64_t id, const std::string& type, uint64_t bytes) const;
    [[noreturn]] void fail(const std::string& what) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* lengthStatement_ = nullptr;
    sqlite3_stmt* valuesStatement_ = nullptr;
    std::vector<InjectedFailure> failures_;
};

// The text that explains why `bafPath`, which exists but is no store, cannot be read by this build.
std::string notAStoreMessage(const std::string& bafPath);

}  // namespace baf2sql
