// The C interface over ArrayStore: handles, the cache name, and the per-thread last error. No exception
// crosses this boundary; every failure becomes a return value of 0 and an error text.
#include "platform/baf2sql/baf2sql.h"

#include "platform/baf2sql/baf_array_store.h"
#include "platform/baf2sql/baf_store_format.h"
#include "platform/stand_in_c_calls.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using baf2sql::ArrayStore;
using baf2sql::Operation;
using baf2sql::StoreError;

thread_local std::string lastError;
standin::HandleRegistry<ArrayStore> openStores("baf2sql storage handle");

template <typename Result, typename Call>
Result guarded(Result failure, Call call) noexcept
{
    return standin::guarded(lastError, failure, call);
}

std::string requirePath(const char* path)
{
    if (!path)
        throw StoreError("no BAF file given (null path)");
    return path;
}

// The cache beside the BAF file. The vendor library builds it from the BAF file when missing; this
// build cannot, so a missing cache is an error that says how to make one.
std::string cachePathOf(const std::string& bafPath)
{
    const fs::path cache = fs::u8path(bafPath).parent_path() / baf2sql::kCacheFileName;
    const std::string name = cache.u8string();
    std::error_code error;
    if (!fs::is_regular_file(cache, error))
        throw StoreError("the BAF array store '" + bafPath + "' has no SQLite cache: '" + name +
                         "' is missing (ventrel-fixture baf writes both files; see docs/internals/baf-store.md)");
    return name;
}

}  // namespace

extern "C" {

uint32_t baf2sql_get_sqlite_cache_filename(char* sql_filename_buf_out, uint32_t sql_filename_buflen,
                                           const char* baf_filename)
{
    return guarded<uint32_t>(0, [&]() -> uint32_t {
        const std::string bafPath = requirePath(baf_filename);
        // Opening the store refuses a BAF file of the vendor's at the first call, as the vendor
        // library reads the BAF file here to build its cache.
        const ArrayStore arrays(bafPath);
        arrays.failIfInjected(Operation::CacheFileName);
        const std::string cache = cachePathOf(bafPath);
        const auto needed = static_cast<uint32_t>(cache.size() + 1);
        if (sql_filename_buf_out && sql_filename_buflen >= needed)
            std::memcpy(sql_filename_buf_out, cache.c_str(), needed);
        return needed;
    });
}

uint64_t baf2sql_array_open_storage(int /*ignore_calibrator_ami*/, const char* filename)
{
    return guarded<uint64_t>(0, [&]() -> uint64_t {
        auto opened = std::make_unique<ArrayStore>(requirePath(filename));
        opened->failIfInjected(Operation::OpenStorage);
        return openStores.add(std::move(opened));
    });
}

void baf2sql_array_close_storage(uint64_t handle)
{
    guarded<int>(0, [&]() {
        openStores.remove(handle);
        return 0;
    });
}

int baf2sql_array_get_num_elements(uint64_t handle, uint64_t id, uint64_t* num_elements)
{
    return guarded<int>(0, [&]() {
        if (!num_elements)
            throw StoreError("no place given for the element count of array " + std::to_string(id));
        *num_elements = openStores.get(handle).elementCount(id);
        return 1;
    });
}

int baf2sql_array_read_double(uint64_t handle, uint64_t id, double* buf)
{
    return guarded<int>(0, [&]() {
        openStores.get(handle).read(id, buf);
        return 1;
    });
}

uint32_t baf2sql_get_last_error_string(char* buf, uint32_t len)
{
    return standin::copyErrorText(lastError, buf, len);
}

}  // extern "C"
