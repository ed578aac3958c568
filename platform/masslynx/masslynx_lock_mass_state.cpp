#include "platform/masslynx/masslynx_lock_mass_state.h"

#include <map>

namespace masslynx {

LockMassState::LockMassState(double storedFactor, bool storedCorrected)
    : storedFactor_(storedFactor), currentFactor_(storedFactor), corrected_(storedCorrected)
{
}

double LockMassState::readMultiplier() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return currentFactor_ / storedFactor_;
}

bool LockMassState::isCorrected() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return corrected_;
}

void LockMassState::correct(double factor)
{
    std::lock_guard<std::mutex> lock(mutex_);
    currentFactor_ = factor;
    corrected_ = true;
}

void LockMassState::removeCorrection()
{
    std::lock_guard<std::mutex> lock(mutex_);
    currentFactor_ = 1.0;
    corrected_ = false;
}

std::shared_ptr<LockMassState> lockMassStateFor(const std::string& key, double storedFactor, bool storedCorrected)
{
    // Kept for the whole process: a correction outlives the readers that saw it, as it would on the
    // vendor's files, until someone removes it.
    static std::mutex registryMutex;
    static std::map<std::string, std::shared_ptr<LockMassState>> registry;
    std::lock_guard<std::mutex> lock(registryMutex);
    std::shared_ptr<LockMassState>& state = registry[key];
    if (!state)
        state = std::make_shared<LockMassState>(storedFactor, storedCorrected);
    return state;
}

}  // namespace masslynx
