/*
 * Picks the UV paging from the UV/MS ratio and turns the collected JSON spectra into UV scan group
 * 1. The step and the thinning interval in buildUvScanGroup use the same integer formula, total /
 * msTotal / ratio.
 */
#include "readers/waters/protobuf/uv_spectra.h"

#include "model/acquisition.h"

#include <QJsonObject>

namespace orvo {

namespace {

constexpr int kSmallestStep = 5;

}  // namespace

// Integer division throughout. For example, total 1200, msTotal 40 and ratio 3 give step 10, and
// the page size stays as it was. Total 300, msTotal 100 and ratio 2 give step 1, which is below 5,
// so pages become 5 spectra, moving by 5, with forcedPaging set. If ratio is nonzero but msTotal
// is below 1, step keeps its earlier value, and with the default 0 the pages are forced.
void UvPaging::decide(int ratio, int msTotal)
{
    if (ratio != 0 && msTotal >= 1)
        step = total / msTotal / ratio;
    if (ratio == 0 || step < kSmallestStep) {
        pageSize = kSmallestStep;
        step = kSmallestStep;
        forcedPaging = true;
    }
}

// When pages were forced and a ratio exists, only positions 0, k, 2k, … are kept, where k = total
// / msTotal / ratio. A k of 0 keeps every spectrum.
void buildUvScanGroup(const UvPaging& paging, int ratio, int msTotal, nolda::Acquisition& acquisition)
{
    int keepEvery = 0;
    if (paging.forcedPaging && ratio != 0 && msTotal >= 1)
        keepEvery = paging.total / msTotal / ratio;
    nolda::UVScanGroup& group = acquisition.appendUVScanGroup(nolda::UVScanGroup(1));
    uint32_t id = 0;
    // Ids count kept scans only, so they run 1, 2, 3, … with no gaps even when thinning.
    for (int position = 0; position < paging.collected.size(); ++position) {
        if (keepEvery != 0 && position % keepEvery != 0)
            continue;
        const QJsonObject spectrum = paging.collected[position].toObject();
        // The scan is added before its arrays are checked, so a spectrum with mismatched or empty
        // arrays still yields a scan, just with no points.
        nolda::UVScan& scan =
            group.addScan(nolda::UVScan(++id, spectrum.value(QStringLiteral("retentionTime")).toDouble()));
        const QJsonArray wavelengths = spectrum.value(QStringLiteral("valuesX")).toArray();
        const QJsonArray absorbances = spectrum.value(QStringLiteral("valuesY")).toArray();
        if (wavelengths.size() != absorbances.size() || wavelengths.isEmpty())
            continue;
        scan.points().reserve(std::size_t(wavelengths.size()));
        for (int i = 0; i < wavelengths.size(); ++i)
            scan.addPoint(float(wavelengths[i].toDouble()), float(absorbances[i].toDouble()));
    }
}

}  // namespace orvo
