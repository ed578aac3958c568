// The C interface over ArrayStore: handles, the cache name, and the per-thread last error. No exception
// crosses this boundary; every failure becomes a return value of 0 and an error text.
#include "platform/baf2sql/baf2sql.h"

#include "platform/baf2sql/baf_array_store.h"
#include "platform/baf2sql/baf_store_format.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

namespace fs = std::filesystem;
using baf2sql::ArrayStore;
using baf2sql::Operation;
using baf2sql::StoreError;

thread_local std::string lastError;

std::mutex registryMutex;
std::map<uint64_t, std::unique_ptr<ArrayStore>> openStores;
uint64_t nextHandle = 1;

// The store behind `handle`. Calls on one handle are not meant to run concurrently; the registry
// itself is guarded so that handles may be opened and closed from any thread.
ArrayStore& store(uint64_t handle)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = openStores.find(handle);
    if (found == openStores.end())
        throw StoreError("invalid baf2sql storage handle " + std::to_string(handle) + " (not open)");
    return *found->second;
}

// Runs `call`, turning any exception into the last error and `failure`.
template <typename Result, typename Call>
Result guarded(Result failure, Call call) noexcept
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        lastError = "out of memory";
    } catch (const std::exception& e) {
        lastError = e.what();
    } catch (...) {
        lastError = "unknown error";
    }
    return failure;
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
                         "' is missing (ventrel-fixture baf writes both files; see docs/baf-store.md)");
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
        std::lock_guard<std::mutex> lock(registryMutex);
        const uint64_t handle = nextHandle++;
        openStores.emplace(handle, std::move(opened));
        return handle;
    });
}

void baf2sql_array_close_storage(uint64_t handle)
{
    guarded<int>(0, [&]() {
        std::unique_ptr<ArrayStore> closing;
        std::lock_guard<std::mutex> lock(registryMutex);
        const auto found = openStores.find(handle);
        if (found != openStores.end()) {
            closing = std::move(found->second);
            openStores.erase(found);
        }
        return 0;
    });
}

int baf2sql_array_get_num_elements(uint64_t handle, uint64_t id, uint64_t* num_elements)
{
    return guarded<int>(0, [&]() {
        if (!num_elements)
            throw StoreError("no place given for the element count of array " + std::to_string(id));
        *num_elements = store(handle).elementCount(id);
        return 1;
    });
}

int baf2sql_array_read_double(uint64_t handle, uint64_t id, double* buf)
{
    return guarded<int>(0, [&]() {
        store(handle).read(id, buf);
        return 1;
    });
}

uint32_t baf2sql_get_last_error_string(char* buf, uint32_t len)
{
    const auto needed = static_cast<uint32_t>(lastError.size() + 1);
    if (buf && len > 0) {
        const uint32_t copied = std::min<uint32_t>(len - 1, needed - 1);
        std::memcpy(buf, lastError.data(), copied);
        buf[copied] = '\0';
    }
    return needed;
}

}  // extern "C"
