#include "readers/bruker/baf_array_storage.h"

#include "platform/baf2sql/baf2sql.h"

#include <QByteArray>
#include <cstring>

namespace orvo {

namespace {

[[noreturn]] void throwLastError()
{
    std::string text(baf2sql_get_last_error_string(nullptr, 0), '\0');
    if (!text.empty())
        baf2sql_get_last_error_string(&text[0], static_cast<uint32_t>(text.size()));
    // The text ends at its NUL; a library that answers no size leaves it empty.
    text.resize(std::strlen(text.c_str()));
    throw baf2sql::Baf2SqlException(text);
}

}  // namespace

QString bafCacheFileName(const QString& bafPath)
{
    const QByteArray baf = bafPath.toUtf8();
    // The library answers the size it needs (a first call without a buffer); ask again until the name fits.
    QByteArray name;
    for (;;) {
        char* buffer = name.isEmpty() ? nullptr : name.data();
        const uint32_t needed = baf2sql_get_sqlite_cache_filename(buffer, uint32_t(name.size()), baf.constData());
        if (needed == 0)
            throwLastError();
        if (needed <= uint32_t(name.size()))
            return QString::fromUtf8(name.constData());
        name = QByteArray(int(needed), '\0');
    }
}

void BafArrayStorage::open(const QString& bafPath)
{
    close();
    // 0: the calibration stored with the arrays is applied.
    handle_ = baf2sql_array_open_storage(0, bafPath.toUtf8().constData());
    if (handle_ == 0)
        throwLastError();
}

void BafArrayStorage::close()
{
    if (handle_ != 0)
        baf2sql_array_close_storage(handle_);
    handle_ = 0;
}

void BafArrayStorage::read(uint64_t id, std::vector<double>& values)
{
    uint64_t count = 0;
    if (!baf2sql_array_get_num_elements(handle_, id, &count))
        throwLastError();
    values.resize(count);
    if (!baf2sql_array_read_double(handle_, id, values.data()))
        throwLastError();
}

}  // namespace orvo
