/*
 * Answers the channel queries from one record of a loaded store. Each call returns the code of a
 * failure injected for its operation before it looks at the record, and it leaves the output
 * untouched in that case.
 */
#include "platform/laura/laura_channel.h"

#include "platform/laura/laura_store.h"

namespace laura {

Channel::Channel(std::shared_ptr<const Store> store, const ChannelRecord& record)
    : store_(std::move(store)), record_(record)
{
}

HRESULT Channel::isRadio(VariantBool& radio) const
{
    // Holding store_ keeps the store that record_ refers to alive.
    if (const auto* failure = findFailure(record_.failures, Operation::IsRadio))
        return failure->code;
    radio = record_.radio ? variantTrue : variantFalse;
    return resultOk;
}

HRESULT Channel::name(std::u16string& name) const
{
    if (const auto* failure = findFailure(record_.failures, Operation::Name))
        return failure->code;
    name = record_.name;
    return resultOk;
}

HRESULT Channel::rawDataCount(int& count) const
{
    if (const auto* failure = findFailure(record_.failures, Operation::RawDataCount))
        return failure->code;
    count = static_cast<int>(record_.raw.size());
    return resultOk;
}

HRESULT Channel::rawDataValue(int index, double& value) const
{
    // The injected failure is checked before the range, so it applies to any index it names, even
    // one outside the range.
    if (const auto* failure = findFailure(record_.failures, Operation::RawDataValue, index))
        return failure->code;
    // For example, with 4 raw values, indexes 0 to 3 succeed and 4 or -1 return
    // errorInvalidArgument.
    if (index < 0 || static_cast<size_t>(index) >= record_.raw.size())
        return errorInvalidArgument;
    value = record_.raw[static_cast<size_t>(index)];
    return resultOk;
}

}  // namespace laura
