// A MassLynxRaw parameter set (key → text), owned for its whole life by this object.
#pragma once

#include "platform/masslynx/masslynx_raw.h"
#include "readers/waters/masslynx_code_handler.h"

#include <string>
#include <vector>

namespace orvo {

class MassLynxParameters {
public:
    MassLynxParameters();
    ~MassLynxParameters();
    MassLynxParameters(const MassLynxParameters&) = delete;
    MassLynxParameters& operator=(const MassLynxParameters&) = delete;

    void set(int key, const std::string& value);
    // The value under `key`; empty when the key is not set.
    std::string get(int key) const;
    // The keys in ascending order.
    std::vector<int> getKeys() const;
    // Replaces this set's entries with those of `other`.
    void copyFrom(const MassLynxParameters& other);

    MassLynxParametersHandle getParameters() const { return handle_; }

private:
    MassLynxParametersHandle handle_ = nullptr;
    mutable MassLynxCodeHandler codeHandler_;
};

}  // namespace orvo
