/*
 * Serves one method record's values to callers. Each accessor first returns any failure the record
 * injects for its operation, which leaves the out value untouched, and otherwise copies the stored
 * field and returns resultOk.
 */
#include "platform/laura/laura_method.h"

#include "platform/laura/laura_store.h"

namespace laura {

// record_ only refers to the record, so the record must outlive this Method; the shared store
// pointer is kept beside it.
Method::Method(std::shared_ptr<const Store> store, const MethodRecord& record)
    : store_(std::move(store)), record_(record)
{
}

HRESULT Method::runLength(double& seconds) const
{
    if (const auto* failure = findFailure(record_.failures, Operation::RunLength))
        return failure->code;
    seconds = record_.runLength;
    return resultOk;
}

HRESULT Method::methodValue(const std::u16string& name, std::u16string& value) const
{
    if (const auto* failure = findFailure(record_.failures, Operation::MethodValue))
        return failure->code;
    const auto it = record_.values.find(name);
    // A name the record lacks is not a failure: the out text becomes empty and the call still
    // succeeds.
    value = it == record_.values.end() ? std::u16string() : it->second;
    return resultOk;
}

HRESULT Method::eluateFlowRate(double& rate) const
{
    if (const auto* failure = findFailure(record_.failures, Operation::EluateFlowRate))
        return failure->code;
    rate = record_.eluateFlowRate;
    return resultOk;
}

HRESULT Method::scintillantFlowRate(double& rate) const
{
    if (const auto* failure = findFailure(record_.failures, Operation::ScintillantFlowRate))
        return failure->code;
    rate = record_.scintillantFlowRate;
    return resultOk;
}

}  // namespace laura
