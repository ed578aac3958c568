/*
 * Chooses the reader for a file by comparing its first bytes with two signatures. An SQLite file
 * header selects ThermoStoreSource and the Finnigan signature selects FinniganSource. Anything
 * else, including a file too short for either signature, is refused with a vemo::Exception naming
 * the path.
 */
#include "platform/vemo/raw_data_source.h"

#include "platform/vemo/finnigan_source.h"
#include "platform/vemo/thermo_store_source.h"
#include "platform/vemo/vemo_exceptions.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace vemo {

namespace {

constexpr char kSqliteHeader[] = "SQLite format 3";  // followed by a zero byte
// A Thermo raw file opens with the magic number 0xA101 and the word "Finnigan" in UTF-16LE.
constexpr unsigned char kFinniganHeader[] = {0x01, 0xA1, 'F', 0,   'i', 0,   'n', 0,   'n',
                                             0,    'i',  0,   'g', 0,   'a', 0,   'n', 0};

bool startsWith(const std::string& bytes, const void* prefix, std::size_t size)
{
    return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
}

std::string firstBytes(const std::string& path, std::size_t count)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Exception("Unable to open Thermo raw file " + path + ": " + std::strerror(errno));
    std::string bytes(count, '\0');
    file.read(&bytes[0], static_cast<std::streamsize>(count));
    // read stops at end of file, so shrinking the string to gcount keeps only the bytes actually
    // read; a 5-byte file gives a 5-byte string, which startsWith then rejects.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

}  // namespace

std::unique_ptr<RawDataSource> openRawDataSource(const std::string& path)
{
    // One 18-byte read, the size of the Finnigan signature, also covers the 16 bytes compared for
    // SQLite, because that sizeof counts the terminating zero.
    const std::string header = firstBytes(path, sizeof kFinniganHeader);
    if (startsWith(header, kSqliteHeader, sizeof kSqliteHeader))
        return std::make_unique<ThermoStoreSource>(path);
    if (startsWith(header, kFinniganHeader, sizeof kFinniganHeader))
        return std::make_unique<FinniganSource>(path);
    throw Exception(path + " is neither a Thermo raw file nor a substitute store (docs/internals/thermo-store.md)");
}

}  // namespace vemo
