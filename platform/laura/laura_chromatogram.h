// The chromatogram object of the Laura server: loads a measurement and hands out its methods and
// channels.
//
// Off Windows the server is this stand-in, which reads the JSON store of laura_store.h in place of
// the vendor's measurement files. Every operation returns an HRESULT (laura_result.h); a failure
// injected by the store for an operation is returned before anything else is looked at.
#pragma once

#include "platform/laura/laura_channel.h"
#include "platform/laura/laura_method.h"
#include "platform/laura/laura_result.h"

#include <memory>
#include <string>

namespace laura {

struct Store;

// The class and interface the server registers; createChromatogram stands for CoCreateInstance of
// that class and interface in an in-process server.
constexpr const char* chromatogramClassId = "{A96C635F-0AE8-4008-92CD-D40F2028ED1A}";
constexpr const char* chromatogramInterfaceId = "{BEB8EDD2-49AF-4F07-B703-2A91274C88FA}";

class Chromatogram {
public:
    Chromatogram();
    ~Chromatogram();
    Chromatogram(const Chromatogram&) = delete;
    Chromatogram& operator=(const Chromatogram&) = delete;

    // `loaded` is variantTrue when the file is a usable store. A file that is not (missing,
    // unreadable, not JSON, not a store, malformed) gives variantFalse with a success code, and the
    // reason is logged as an error naming the file, since the caller only learns "not loaded".
    HRESULT loadFromFile(const std::u16string& path, VariantBool& loaded);

    // These fail with errorUnexpected until a file is loaded; indexes outside the lists fail with
    // errorInvalidArgument.
    HRESULT methodCount(unsigned& count) const;
    HRESULT method(unsigned index, std::unique_ptr<Method>& method) const;
    HRESULT channelCount(int& count) const;
    HRESULT channel(int index, std::unique_ptr<Channel>& channel) const;

private:
    std::shared_ptr<const Store> store_;
};

HRESULT createChromatogram(std::unique_ptr<Chromatogram>& chromatogram);

}  // namespace laura
