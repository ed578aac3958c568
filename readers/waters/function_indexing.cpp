/*
 * Walks every function of a raw directory and logs its ion mode, type, continuum flag and scan
 * items. For each mass-spectrum function it appends one ScanRef per scan to that function's vector
 * in the index. Kept references read collision energy and set mass from scan items 462 and 477,
 * along with the retention time; thinned-out scans get a skipped placeholder, so the vector keeps
 * one entry per scan. The thinning step comes from the scan count over the function's acquisition
 * time range.
 */
#include "readers/waters/function_indexing.h"

#include "diag/log.h"
#include "readers/waters/masslynx_function_types.h"
#include "readers/waters/masslynx_raw_info.h"

#include <QString>

namespace orvo {

namespace {

constexpr int kCollisionEnergyItem = 462;
constexpr int kSetMassItem = 477;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// A scan item's value as a number; a text that is not one gives 0.
float itemNumber(const std::vector<std::string>& values, std::size_t i)
{
    if (i >= values.size())
        return 0.0f;
    bool ok = false;
    // The text is trimmed first, so surrounding blanks still parse: " 25.0 " gives 25, while "n/a"
    // gives 0.
    const float number = text(values[i]).trimmed().toFloat(&ok);
    return ok ? number : 0.0f;
}

// Logs the scan items recorded for the function with their values in its first scan (none when the
// function has no scans).
void logScanItems(MassLynxRawInfo& info, int function, int scanCount)
{
    const std::vector<int> codes = info.getScanItemsInFunction(function);
    if (codes.empty())
        return;
    const std::vector<std::string> names = info.getScanItemNames(codes);
    const std::vector<std::string> firstValues =
        scanCount > 0 ? info.getScanItems(function, 0, codes) : std::vector<std::string>();
    // Each name and value is checked by index, so shorter lists log an empty text instead of
    // reading past their end.
    for (std::size_t i = 0; i < codes.size(); ++i)
        log(kelt::log::INFO, QString("name: %1, code: %2, first value: %3")
                                 .arg(i < names.size() ? text(names[i]) : QString())
                                 .arg(codes[i])
                                 .arg(i < firstValues.size() ? text(firstValues[i]) : QString()));
}

ScanRef keptRef(MassLynxRawInfo& info, int function, int scan, bool tofd, bool profile)
{
    static const std::vector<int> items = {kCollisionEnergyItem, kSetMassItem};
    const std::vector<std::string> values = info.getScanItems(function, scan, items);
    ScanRef ref;
    ref.function = function + 1;
    ref.scan = scan + 1;
    // TOFD scans are MS/MS; the scans of every other type are level 1.
    ref.msLevel = tofd ? 2 : 1;
    ref.collisionEnergy = itemNumber(values, 0);
    ref.setMass = itemNumber(values, 1);
    ref.retentionTime = info.getRetentionTime(function, scan);
    ref.profile = profile;
    return ref;
}

void indexFunction(MassLynxRawInfo& info, int function, const std::string& type, const ScanRateReduction& reduction,
                   std::vector<ScanRef>& refs, const std::function<void()>& step)
{
    const bool profile = info.isContinuum(function);
    log(kelt::log::INFO, QString("funtion is continuum: %1").arg(profile ? 1 : 0));
    const int scanCount = info.getScanCount(function);
    logScanItems(info, function, scanCount);

    int thinning = 0;
    // The time range is asked for only when thinning can apply: more than one scan and a positive
    // base rate.
    if (scanCount > 1 && reduction.base > 0.0) {
        const auto [start, end] = info.getAcquisitionTimeRange(function);
        thinning = thinningStep(scanCount, double(end) - double(start), reduction);
    }
    const bool tofd = type == FunctionTypeText::Tofd;
    refs.reserve(refs.size() + std::size_t(scanCount));
    for (int i = 0; i < scanCount; ++i) {
        // TOFD scans are never skipped; elsewhere a step of 4 keeps scans 0, 4, 8, …, that is 1,
        // 5, 9, … in 1-based numbers.
        if (thinning != 0 && i % thinning != 0 && !tofd)
            refs.push_back(ScanRef::skippedRef());
        else
            refs.push_back(keptRef(info, function, i, tofd, profile));
        step();
    }
}

}  // namespace

void indexMassSpectrumFunctions(MassLynxRawInfo& info, const std::vector<std::string>& types,
                                const ScanRateReduction& reduction, ScanIndex& index, const std::function<void()>& step)
{
    for (int f = 0; f < int(types.size()); ++f) {
        const std::string& type = types[std::size_t(f)];
        log(kelt::log::INFO, QString("function id: %1").arg(f + 1));
        log(kelt::log::INFO, QString("function ion mode: %1").arg(text(info.getIonModeString(info.getIonMode(f)))));
        log(kelt::log::INFO, QString("function type: %1").arg(text(type)));
        if (!isMassSpectrumFunction(type)) {
            if (type != FunctionTypeText::Dad)
                log(kelt::log::INFO, QString("Unsupported function %1 type: %2").arg(f + 1).arg(text(type)));
            continue;
        }
        // index[f] creates the function's vector on first use; a function that was left out gets
        // no entry.
        indexFunction(info, f, type, reduction, index[f], step);
    }
}

}  // namespace orvo
