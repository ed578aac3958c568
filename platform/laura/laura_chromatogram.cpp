/*
 * Loads a Laura store file and hands out methods and channels that share it through a shared_ptr.
 * loadFromFile has to succeed before any other call; until then each of them returns
 * errorUnexpected. Every accessor returns an injected failure code before it checks the index.
 */
#include "platform/laura/laura_chromatogram.h"

#include "diag/log.h"
#include "platform/laura/laura_store.h"

#include <QString>

namespace laura {

Chromatogram::Chromatogram() = default;
Chromatogram::~Chromatogram() = default;

HRESULT Chromatogram::loadFromFile(const std::u16string& path, VariantBool& loaded)
{
    const QString file = QString::fromStdU16String(path);
    QString error;
    std::optional<Store> store = readStoreFile(file, error);
    // A file that cannot be read is not a COM error: the call logs the reason, drops any store
    // loaded earlier, and reports loaded as false with resultOk.
    if (!store) {
        orvo::log(kelt::log::ERROR, QStringLiteral("Unable to load Laura file '%1': %2").arg(file, error));
        store_.reset();
        loaded = variantFalse;
        return resultOk;
    }
    if (const auto* failure = findFailure(store->failures, Operation::Load))
        return failure->code;
    store_ = std::make_shared<const Store>(std::move(*store));
    loaded = variantTrue;
    return resultOk;
}

HRESULT Chromatogram::methodCount(unsigned& count) const
{
    if (!store_)
        return errorUnexpected;
    if (const auto* failure = findFailure(store_->failures, Operation::MethodCount))
        return failure->code;
    count = static_cast<unsigned>(store_->methods.size());
    return resultOk;
}

HRESULT Chromatogram::method(unsigned index, std::unique_ptr<Method>& method) const
{
    if (!store_)
        return errorUnexpected;
    // The index is narrowed to int to match the index of the failure search.
    if (const auto* failure = findFailure(store_->failures, Operation::Method, static_cast<int>(index)))
        return failure->code;
    if (index >= store_->methods.size())
        return errorInvalidArgument;
    // Method gets store_ as well as the record, so the record stays valid for as long as the
    // method object lives.
    method = std::make_unique<Method>(store_, store_->methods[index]);
    return resultOk;
}

HRESULT Chromatogram::channelCount(int& count) const
{
    if (!store_)
        return errorUnexpected;
    if (const auto* failure = findFailure(store_->failures, Operation::ChannelCount))
        return failure->code;
    count = static_cast<int>(store_->channels.size());
    return resultOk;
}

HRESULT Chromatogram::channel(int index, std::unique_ptr<Channel>& channel) const
{
    if (!store_)
        return errorUnexpected;
    if (const auto* failure = findFailure(store_->failures, Operation::Channel, index))
        return failure->code;
    if (index < 0 || static_cast<size_t>(index) >= store_->channels.size())
        return errorInvalidArgument;
    // The channel shares store_, so its reference to the record outlives a later load that
    // replaces store_.
    channel = std::make_unique<Channel>(store_, store_->channels[static_cast<size_t>(index)]);
    return resultOk;
}

HRESULT createChromatogram(std::unique_ptr<Chromatogram>& chromatogram)
{
    chromatogram = std::make_unique<Chromatogram>();
    return resultOk;
}

}  // namespace laura
