#include "platform/baf2sql/baf_store_format.h"

#include <cstring>
#include <fstream>

namespace baf2sql {

namespace {

struct NamedOperation {
    Operation operation;
    const char* name;
};

const NamedOperation kOperations[] = {
    {Operation::CacheFileName, "baf2sql_get_sqlite_cache_filename"},
    {Operation::OpenStorage, "baf2sql_array_open_storage"},
    {Operation::GetNumElements, "baf2sql_array_get_num_elements"},
    {Operation::ReadDouble, "baf2sql_array_read_double"},
};

}  // namespace

const char* operationName(Operation operation)
{
    for (const NamedOperation& named : kOperations)
        if (named.operation == operation)
            return named.name;
    return "";
}

std::optional<Operation> operationFromName(const std::string& name)
{
    for (const NamedOperation& named : kOperations)
        if (name == named.name)
            return named.operation;
    return std::nullopt;
}

bool operationTakesArray(Operation operation)
{
    return operation == Operation::GetNumElements || operation == Operation::ReadDouble;
}

const char* arrayStoreSchemaSql()
{
    // Arrays are BLOBs of little-endian IEEE 754 doubles, 8 bytes a value.
    return R"sql(
CREATE TABLE store_info (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE arrays (
    id      INTEGER PRIMARY KEY,
    doubles BLOB NOT NULL
);
CREATE TABLE failures (
    operation TEXT NOT NULL,
    array_id  INTEGER,
    message   TEXT NOT NULL
);
)sql";
}

const char* cacheSchemaSql()
{
    // The tables and columns of the cache that the BAF reader queries, under baf2sql's own names. The key
    // of Steps also serves the reader's look-up of a spectrum's steps, which would otherwise read the
    // whole table once per spectrum.
    return R"sql(
CREATE TABLE AcquisitionKeys (
    Id              INTEGER PRIMARY KEY,
    Polarity        INTEGER NOT NULL,
    ScanMode        INTEGER NOT NULL,
    AcquisitionMode INTEGER NOT NULL,
    MsLevel         INTEGER NOT NULL
);
CREATE TABLE Spectra (
    Id                 INTEGER PRIMARY KEY,
    Rt                 REAL NOT NULL,
    AcquisitionKey     INTEGER NOT NULL,
    ProfileMzId        INTEGER,
    ProfileIntensityId INTEGER,
    LineMzId           INTEGER,
    LineIntensityId    INTEGER
);
CREATE TABLE Steps (
    TargetSpectrum INTEGER NOT NULL,
    Number         INTEGER NOT NULL,
    Mass           REAL NOT NULL,
    PRIMARY KEY (TargetSpectrum, Number)
);
)sql";
}

bool isSqliteFile(const std::string& path)
{
    static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::ifstream file(path, std::ios::binary);
    char start[16] = {};
    return file.read(start, sizeof start) && std::memcmp(start, kHeader, sizeof kHeader) == 0;
}

}  // namespace baf2sql
