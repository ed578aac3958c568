/*
 * Answers questions about an acquisition's structure by forwarding each one to the MassLynxRaw
 * library through the base reader's handle. Every method passes output variables or library-owned
 * memory, checks the return code, and converts the result to a standard type. Scan-item codes come
 * back through a temporary parameter set whose keys are read. Scan-item values and names come back
 * as one delimited text that is split here into one string per item.
 */
#include "readers/waters/masslynx_raw_info.h"

#include "readers/waters/masslynx_library_memory.h"
#include "readers/waters/masslynx_parameters.h"

namespace orvo {

namespace {

// Splits at every delimiter and keeps empty fields, so "a,,b" gives "a", "", "b". A text without a
// delimiter gives one value, and an empty text gives one empty string. Callers must therefore
// handle the no-item case themselves.
std::vector<std::string> splitItems(const std::string& text, char delimiter)
{
    std::vector<std::string> values;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(delimiter, start);
        if (end == std::string::npos) {
            values.push_back(text.substr(start));
            return values;
        }
        values.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

MassLynxRawInfo::MassLynxRawInfo(const std::string& path) : MassLynxBaseReader(path, MassLynxReaderKind::Info) {}

MassLynxRawInfo::MassLynxRawInfo(const MassLynxBaseReader& source)
    : MassLynxBaseReader(source, MassLynxReaderKind::Info)
{
}

MassLynxRawInfo::MassLynxRawInfo(const MassLynxRawInfo& source) : MassLynxBaseReader(source, MassLynxReaderKind::Info)
{
}

int MassLynxRawInfo::getFunctionCount()
{
    int count = 0;
    check(::getFunctionCount(getRawReader(), &count));
    return count;
}

int MassLynxRawInfo::getScanCount(int function)
{
    int count = 0;
    check(::getScanCount(getRawReader(), function, &count));
    return count;
}

int MassLynxRawInfo::getFunctionType(int function)
{
    int type = 0;
    check(::getFunctionType(getRawReader(), function, &type));
    return type;
}

std::string MassLynxRawInfo::getFunctionTypeString(int type)
{
    LibraryMemory<char> text;
    check(::getFunctionTypeString(getRawReader(), type, text.out()));
    return copyText(text);
}

int MassLynxRawInfo::getIonMode(int function)
{
    int mode = 0;
    check(::getIonMode(getRawReader(), function, &mode));
    return mode;
}

std::string MassLynxRawInfo::getIonModeString(int mode)
{
    LibraryMemory<char> text;
    check(::getIonModeString(getRawReader(), mode, text.out()));
    return copyText(text);
}

bool MassLynxRawInfo::isContinuum(int function)
{
    int continuum = 0;
    check(::isContinuum(getRawReader(), function, &continuum));
    // The library reports an int flag; any nonzero value counts as profile data.
    return continuum != 0;
}

std::pair<float, float> MassLynxRawInfo::getAcquisitionTimeRange(int function)
{
    float start = 0.0f;
    float end = 0.0f;
    check(::getAcquisitionTimeRange(getRawReader(), function, &start, &end));
    return {start, end};
}

std::pair<float, float> MassLynxRawInfo::getAcquisitionMassRange(int function, int index)
{
    float low = 0.0f;
    float high = 0.0f;
    check(::getAcquisitionMassRange(getRawReader(), function, index, &low, &high));
    return {low, high};
}

float MassLynxRawInfo::getRetentionTime(int function, int scan)
{
    float time = 0.0f;
    check(::getRetentionTime(getRawReader(), function, scan, &time));
    return time;
}

int MassLynxRawInfo::getMRMCount(int function)
{
    int count = 0;
    check(::getMRMCount(getRawReader(), function, &count));
    return count;
}

std::vector<int> MassLynxRawInfo::getScanItemsInFunction(int function)
{
    // The library fills this set with one key per recorded scan item. Only the keys are copied
    // out; their values are not read.
    MassLynxParameters items;
    check(::getScanItemsInFunction(getRawReader(), function, items.getParameters()));
    LibraryMemory<int> keys;
    int size = 0;
    // The keys are read straight from the handle with the reader's own check, not through
    // MassLynxParameters::getKeys.
    const int code = getParameterKeys(items.getParameters(), keys.out(), &size);
    check(code);
    std::vector<int> codes;
    copyArray(keys, size, codes);
    return codes;
}

std::vector<std::string> MassLynxRawInfo::getScanItems(int function, int scan, const std::vector<int>& items)
{
    LibraryMemory<char> text;
    // ',' is only the starting value: the library gets the delimiter's address, and the split uses
    // whatever character is there after the call.
    char delimiter = ',';
    const int code = ::getScanItems(getRawReader(), function, scan, items.data(), static_cast<int>(items.size()),
                                    text.out(), &delimiter);
    check(code);
    // Splitting would turn the empty answer for no items into one empty string, so an empty list
    // is returned instead. The library call is still made and checked first.
    if (items.empty())
        return {};
    return splitItems(copyText(text), delimiter);
}

std::vector<std::string> MassLynxRawInfo::getScanItemNames(const std::vector<int>& items)
{
    LibraryMemory<char> text;
    char delimiter = ',';
    const int code =
        ::getScanItemNames(getRawReader(), items.data(), static_cast<int>(items.size()), text.out(), &delimiter);
    check(code);
    // As in getScanItems, no items gives an empty list rather than one empty name.
    if (items.empty())
        return {};
    return splitItems(copyText(text), delimiter);
}

int MassLynxRawInfo::getDriftScanCount(int function)
{
    int count = 0;
    check(::getDriftScanCount(getRawReader(), function, &count));
    return count;
}

float MassLynxRawInfo::getDriftTime(int function, int bin)
{
    float time = 0.0f;
    check(::getDriftTime(getRawReader(), function, bin, &time));
    return time;
}

float MassLynxRawInfo::getCollisionalCrossSection(float driftTime, float mz, int charge)
{
    float ccs = 0.0f;
    check(::getCollisionalCrossSection(getRawReader(), driftTime, mz, charge, &ccs));
    return ccs;
}

}  // namespace orvo
