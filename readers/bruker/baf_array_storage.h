// Access to a BAF acquisition through the baf2sql library: the name of its SQLite cache and its
// numeric arrays by id. Every library failure throws baf2sql::Baf2SqlException with the library's
// last error text.
#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace baf2sql {

// A failure of the baf2sql library: "Baf2SqlError:" followed by the library's last error text.
class Baf2SqlException : public std::exception {
public:
    explicit Baf2SqlException(const std::string& libraryText) : text_("Baf2SqlError:" + libraryText) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

}  // namespace baf2sql

namespace orvo {

// The SQLite cache file that belongs to the BAF file `bafPath`.
QString bafCacheFileName(const QString& bafPath);

class BafArrayStorage {
public:
    BafArrayStorage() = default;
    ~BafArrayStorage() { close(); }
    BafArrayStorage(const BafArrayStorage&) = delete;
    BafArrayStorage& operator=(const BafArrayStorage&) = delete;

    // Opens the arrays of `bafPath` (calibration applied).
    void open(const QString& bafPath);
    // Releases the storage; does nothing when none is open.
    void close();

    // Replaces `values` by the values of array `id` (its storage is reused).
    void read(uint64_t id, std::vector<double>& values);

private:
    uint64_t handle_ = 0;
};

}  // namespace orvo
