#include "diag/log_registry.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace kelt {
namespace {

// Created on first use and never destroyed before exit, so listeners that detach during static
// destruction still find it.
struct Registry {
    std::mutex mutex;
    std::set<log*> listeners;  // ordered by address
    std::map<int32_t, std::string> sources{{0, "ANONYMOUS"}};
};

Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

}  // namespace

log::~log() { detach(this); }

void log::attach(log* listener)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.listeners.insert(listener);
}

void log::detach(log* listener)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.listeners.erase(listener);
}

int32_t log::registerSource(const std::string& name)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& entry : r.sources)
        if (entry.second == name)
            return entry.first;
    const auto id = static_cast<int32_t>(r.sources.size());
    r.sources[id] = name;
    return id;
}

std::string log::sourceName(int32_t id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.sources.find(id);
    return found == r.sources.end() ? std::string("UNREGISTERED") : found->second;
}

void log::dispatch(LEVEL level, const std::string& message, int32_t sourceId)
{
    Registry& r = registry();
    std::vector<log*> targets;
    {
        // Listeners are called outside the lock: a listener may log or detach in turn.
        std::lock_guard<std::mutex> lock(r.mutex);
        targets.assign(r.listeners.begin(), r.listeners.end());
    }
    for (log* listener : targets)
        listener->notify(level, message, sourceId);
}

}  // namespace kelt
