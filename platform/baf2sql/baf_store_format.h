// What the reading and the writing side of a BAF array store agree on: file names, the format mark,
// the tables of both files and the operations a store can make fail (docs/internals/baf-store.md).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace baf2sql {

constexpr const char* kBafFileName = "analysis.baf";
constexpr const char* kCacheFileName = "analysis.sqlite";
constexpr const char* kStoreFormat = "ventrel-baf-arrays";
constexpr int kStoreVersion = 1;

// A failure of the library: its text becomes the last error of the C call.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The calls a store can make fail, named in the store by their C function names.
enum class Operation { CacheFileName, OpenStorage, GetNumElements, ReadDouble };

const char* operationName(Operation operation);
std::optional<Operation> operationFromName(const std::string& name);
// Whether a failure of the operation can be narrowed to one array id.
bool operationTakesArray(Operation operation);

// A failure the store injects: `operation` fails (for `arrayId` only, when given) with `message`.
struct InjectedFailure {
    Operation operation = Operation::OpenStorage;
    std::optional<uint64_t> arrayId;
    std::string message;
};

// The tables of analysis.baf (the arrays) and of analysis.sqlite (the cache), as CREATE statements.
const char* arrayStoreSchemaSql();
const char* cacheSchemaSql();

// Whether the file at `path` starts with the 16-byte header of an SQLite database.
bool isSqliteFile(const std::string& path);

}  // namespace baf2sql
