/*
 * Converts photodiode-array functions in two passes that share a ScanIndex. indexUVFunctions
 * records a 1-based reference for every scan of each DAD function, keyed by the 0-based function.
 * readUVScans then reads those references back through the scan reader into UV scans.
 * UVFunctionGroups ties each function to its UV scan group; kept over all directories, it lets a
 * function's scans from later directories join the group the first directory opened. Both passes
 * call step once per scan.
 */
#include "readers/waters/waters_uv_step.h"

#include "diag/exceptions.h"
#include "model/acquisition.h"
#include "readers/waters/masslynx_function_types.h"
#include "readers/waters/masslynx_raw_info.h"
#include "readers/waters/masslynx_raw_scan_reader.h"

namespace orvo {

namespace {

nolda::UVScanGroup& groupOf(int function, nolda::Acquisition& acquisition, UVFunctionGroups& groups)
{
    auto found = groups.find(function);
    if (found == groups.end()) {
        // Ids follow the map's size, so the nth distinct function seen gets id n: functions 3 and
        // then 5 get groups 1 and 2.
        const uint32_t id = uint32_t(groups.size()) + 1;
        found = groups.emplace(function, &acquisition.appendUVScanGroup(nolda::UVScanGroup(id))).first;
    }
    // Throws Abort when the acquisition reports no UV scan group.
    if (!acquisition.lastUVScanGroup())
        throw Abort("No UV Scan Group available");
    return *found->second;
}

}  // namespace

void indexUVFunctions(MassLynxRawInfo& info, const std::vector<std::string>& types, ScanIndex& index,
                      const std::function<void()>& step)
{
    for (int f = 0; f < int(types.size()); ++f) {
        // types is indexed like the 0-based functions; a non-DAD function is skipped and gets no
        // index entry.
        if (types[std::size_t(f)] != FunctionTypeText::Dad)
            continue;
        const int scanCount = info.getScanCount(f);
        std::vector<ScanRef>& refs = index[f];
        refs.reserve(std::size_t(scanCount));
        for (int j = 0; j < scanCount; ++j) {
            ScanRef ref;
            // References are stored 1-based, while the library calls take 0-based numbers, hence
            // the -1 in readUVScans.
            ref.function = f + 1;
            ref.scan = j + 1;
            ref.msLevel = 1;
            ref.retentionTime = info.getRetentionTime(f, j);
            refs.push_back(ref);
            step();
        }
    }
}

void readUVScans(MassLynxRawScanReader& reader, const ScanIndex& index, nolda::Acquisition& acquisition,
                 UVFunctionGroups& groups, const std::function<void()>& step)
{
    std::vector<float> wavelengths;
    std::vector<float> absorbances;
    for (const auto& [function, refs] : index) {
        for (const ScanRef& ref : refs) {
            // Looked up for every reference; the first reference of a function creates its group.
            nolda::UVScanGroup& group = groupOf(function, acquisition, groups);
            nolda::UVScan& scan = group.addScan(nolda::UVScan(uint32_t(ref.scan), ref.retentionTime));
            // The reader fills both vectors, which are reused from scan to scan; each point pairs
            // wavelengths[i] with absorbances[i].
            reader.readScan(ref.function - 1, ref.scan - 1, wavelengths, absorbances);
            scan.points().reserve(wavelengths.size());
            for (std::size_t i = 0; i < wavelengths.size(); ++i)
                scan.addPoint(wavelengths[i], absorbances[i]);
            step();
        }
    }
}

}  // namespace orvo
