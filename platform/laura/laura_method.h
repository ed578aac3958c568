// The acquisition method of a loaded Laura chromatogram: run length, flow rates and named values.
#pragma once

#include "platform/laura/laura_result.h"

#include <memory>
#include <string>

namespace laura {

struct MethodRecord;
struct Store;

class Method {
public:
    Method(std::shared_ptr<const Store> store, const MethodRecord& record);

    // Seconds.
    HRESULT runLength(double& seconds) const;
    // The text stored under `name` (such as "Cell Volume"); the empty text for a name the method
    // does not hold.
    HRESULT methodValue(const std::u16string& name, std::u16string& value) const;
    HRESULT eluateFlowRate(double& rate) const;
    HRESULT scintillantFlowRate(double& rate) const;

private:
    std::shared_ptr<const Store> store_;
    const MethodRecord& record_;
};

}  // namespace laura
