// Lock-mass correction is a property of the acquisition, not of one reader: once a processor corrects
// an acquisition, every reader in this process that reads from it sees rescaled m/z, until the
// correction is removed. The registry hands every store of one acquisition the same state object.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace masslynx {

class LockMassState {
public:
    // `storedFactor` is the correction already applied to the stored m/z (1 when stored uncorrected).
    LockMassState(double storedFactor, bool storedCorrected);

    // The factor reads apply to stored m/z (1 when they are handed out as stored).
    double readMultiplier() const;
    bool isCorrected() const;
    // Correction always starts from the uncorrected data: correcting twice does not compound.
    void correct(double factor);
    void removeCorrection();

private:
    mutable std::mutex mutex_;
    double storedFactor_;
    double currentFactor_;
    bool corrected_;
};

// The state of the acquisition `key` (its directory and store identity), created on first use from
// what the store records.
std::shared_ptr<LockMassState> lockMassStateFor(const std::string& key, double storedFactor, bool storedCorrected);

}  // namespace masslynx
