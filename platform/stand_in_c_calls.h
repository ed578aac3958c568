// What the C interfaces of the stand-in libraries share: no exception crosses them, open objects are
// named by non-zero handles, and the text of the last failure is kept per thread by each library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

namespace standin {

// Runs `call`; an exception becomes the text `lastError` and the result `failure`.
template <typename Result, typename Call>
Result guarded(std::string& lastError, Result failure, Call call) noexcept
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

// Copies `text`, NUL-terminated and cut to `length` bytes, into `buffer` (nothing is copied when
// `buffer` is null or `length` is 0). Returns the size the whole text needs, terminating NUL included.
inline uint32_t copyErrorText(const std::string& text, char* buffer, uint32_t length)
{
    const auto needed = static_cast<uint32_t>(text.size() + 1);
    if (buffer && length > 0) {
        const uint32_t copied = std::min<uint32_t>(length - 1, needed - 1);
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    return needed;
}

// The open objects of one library by handle, from 1 on. Calls on one handle are not meant to run
// concurrently (as with the vendor libraries); the registry itself is guarded so that handles may be
// opened and closed from any thread.
template <typename T>
class HandleRegistry {
public:
    // `kind` names the handles in errors ("timsdata handle").
    explicit HandleRegistry(std::string kind) : kind_(std::move(kind)) {}

    uint64_t add(std::unique_ptr<T> object)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t handle = next_++;
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    // Throws std::runtime_error for a handle that is not open.
    T& get(uint64_t handle)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = objects_.find(handle);
        if (found == objects_.end())
            throw std::runtime_error("invalid " + kind_ + " " + std::to_string(handle) + " (not open)");
        return *found->second;
    }

    // Releases the object; an unknown handle is ignored. The object is destroyed outside the lock.
    void remove(uint64_t handle)
    {
        std::unique_ptr<T> closing;
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = objects_.find(handle);
        if (found != objects_.end()) {
            closing = std::move(found->second);
            objects_.erase(found);
        }
    }

private:
    std::string kind_;
    std::mutex mutex_;
    std::map<uint64_t, std::unique_ptr<T>> objects_;
    uint64_t next_ = 1;
};

}  // namespace standin
