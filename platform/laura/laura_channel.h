// A channel of a loaded Laura chromatogram: one detector of the run with its raw values.
#pragma once

#include "platform/laura/laura_result.h"

#include <memory>
#include <string>

namespace laura {

struct ChannelRecord;
struct Store;

class Channel {
public:
    // Keeps the loaded store alive for as long as the channel lives, as the server's reference
    // counting would.
    Channel(std::shared_ptr<const Store> store, const ChannelRecord& record);

    HRESULT isRadio(VariantBool& radio) const;
    HRESULT name(std::u16string& name) const;
    HRESULT rawDataCount(int& count) const;
    // errorInvalidArgument outside 0 .. count - 1.
    HRESULT rawDataValue(int index, double& value) const;

private:
    std::shared_ptr<const Store> store_;
    const ChannelRecord& record_;
};

}  // namespace laura
