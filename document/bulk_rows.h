// Rows of one table written many to a statement, the way SQLite takes bound rows fastest.
//
// Rows are gathered and written 64 to an INSERT as soon as 64 are there; flush() writes the rest with
// an INSERT of their own number. The rows, their ids and their order are those that one INSERT per row
// would give: a statement of several rows inserts them one after the other, each taking the next row
// id. Every statement is prepared on first use and kept until finalize().
#pragma once

#include "document/native_statement.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace orvo {

class BulkRows {
public:
    static constexpr std::size_t kRowsPerStatement = 64;
    static constexpr std::size_t kMaxColumns = 5;

    // `insertHead` is "INSERT INTO table(column, …)" for `columns` columns.
    BulkRows(const char* insertHead, std::size_t columns);
    Q_DISABLE_COPY(BulkRows)

    // Starts over on `db`: statements of another connection are finalized, unwritten rows forgotten.
    void attach(sqlite3* db);
    // Finalizes every statement (required before the connection closes) and forgets unwritten rows.
    void finalize();

    // Adds a row of `columns` integers (bound as integers) and floating-point numbers (bound as reals).
    // False when a statement had to be written and failed (reported).
    template <typename... Values>
    bool add(Values... values)
    {
        static_assert(sizeof...(Values) <= kMaxColumns, "too many columns");
        Value* row = rows_[pending_].data();
        (store(*row++, values), ...);
        return ++pending_ < kRowsPerStatement || write();
    }
    // Writes the rows not yet written. False when that failed (reported).
    bool flush() { return pending_ == 0 || write(); }
    // Rows added but not yet written.
    std::size_t pending() const { return pending_; }

    // Called after rows were written, with the row id of the last of them and their number. Its
    // result is the result of the write.
    std::function<bool(int64_t lastRowId, std::size_t rows)> written;

private:
    struct Value {
        bool integer;
        union {
            int64_t whole;
            double real;
        };
    };

    template <typename T>
    static void store(Value& value, T from)
    {
        if constexpr (std::is_integral_v<T>) {
            value.integer = true;
            value.whole = static_cast<int64_t>(from);
        } else {
            value.integer = false;
            value.real = static_cast<double>(from);
        }
    }

    // Writes the pending rows with the statement of their number.
    bool write();
    // The INSERT of `rows` rows, prepared on first use; null (reported) when it cannot be.
    sqlite3_stmt* statementFor(std::size_t rows);

    const char* insertHead_;
    std::size_t columns_;
    sqlite3* db_ = nullptr;
    std::array<std::array<Value, kMaxColumns>, kRowsPerStatement> rows_{};
    std::size_t pending_ = 0;
    // statements_[n]: the INSERT of n rows.
    std::array<NativeStatement, kRowsPerStatement + 1> statements_;
};

}  // namespace orvo
