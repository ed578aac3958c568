// The C interface over TdfAcquisition: handles, and the per-thread last error. No exception crosses
// this boundary; every failure becomes a return value of 0 and an error text.
#include "platform/timsdata/timsdata.h"

#include "platform/stand_in_c_calls.h"
#include "platform/timsdata/tdf_acquisition.h"
#include "platform/timsdata/tdf_error.h"

#include <memory>
#include <string>

namespace {

// Each thread keeps its own text, so a failure on one thread never overwrites what another thread
// is about to read.
thread_local std::string lastError;
// tims_open_v2 adds acquisitions here and hands out their handles; tims_close removes them.
standin::HandleRegistry<timsdata::TdfAcquisition> openAcquisitions("timsdata handle");

timsdata::TdfAcquisition& acquisition(uint64_t handle)
{
    return openAcquisitions.get(handle);
}

// Marked noexcept, so any exception escaping `call` would end the program; every entry point below
// sends its work through here.
template <typename Result, typename Call>
Result guarded(Result failure, Call call) noexcept
{
    return standin::guarded(lastError, failure, call);
}

void requireArrays(const void* input, const void* output, uint32_t count)
{
    // A count of 0 accepts null arrays, so converting nothing needs no allocation.
    if (count > 0 && (!input || !output))
        throw timsdata::TdfError("null array passed for " + std::to_string(count) + " values");
}

}  // namespace

extern "C" {

uint64_t tims_open_v2(const char* analysis_directory, uint32_t /*use_recalibrated_state*/,
                      uint32_t pressure_compensation_strategy)
{
    return guarded<uint64_t>(0, [&]() -> uint64_t {
        if (!analysis_directory)
            throw timsdata::TdfError("no acquisition directory given (null path)");
        // Only values above 2 are refused; the strategy is not passed on, so 0, 1 and 2 open the
        // acquisition identically.
        if (pressure_compensation_strategy > TIMS_PER_FRAME_PRESSURE_COMPENSATION)
            throw timsdata::TdfError("unknown pressure compensation strategy " +
                                     std::to_string(pressure_compensation_strategy) + " for '" + analysis_directory +
                                     "' (0, 1 and 2 are known)");
        // A throwing constructor fails before add is reached, so no handle is registered and 0
        // comes back.
        return openAcquisitions.add(std::make_unique<timsdata::TdfAcquisition>(analysis_directory));
    });
}

void tims_close(uint64_t handle)
{
    // A failure here lands only in lastError, since the function returns nothing.
    guarded<int>(0, [&]() {
        openAcquisitions.remove(handle);
        return 0;
    });
}

uint32_t tims_read_scans_v2(uint64_t handle, int64_t frame_id, uint32_t scan_begin, uint32_t scan_end, void* buffer,
                            uint32_t length)
{
    // The size from readScans passes straight through; an empty range reports 4, so 0 still means
    // failure.
    return guarded<uint32_t>(
        0, [&]() { return acquisition(handle).readScans(frame_id, scan_begin, scan_end, buffer, length); });
}

uint32_t tims_index_to_mz(uint64_t handle, int64_t frame_id, const double* index, double* mz, uint32_t count)
{
    return guarded<uint32_t>(0, [&]() -> uint32_t {
        // The arrays are checked before the handle, so null arrays are reported even when the
        // handle is also unknown.
        requireArrays(index, mz, count);
        acquisition(handle).indexToMz(frame_id, index, mz, count);
        return 1;
    });
}

uint32_t tims_scannum_to_oneoverk0(uint64_t handle, int64_t frame_id, const double* scan_number, double* one_over_k0,
                                   uint32_t count)
{
    return guarded<uint32_t>(0, [&]() -> uint32_t {
        requireArrays(scan_number, one_over_k0, count);
        acquisition(handle).scanToOneOverK0(frame_id, scan_number, one_over_k0, count);
        return 1;
    });
}

uint32_t tims_get_last_error_string(char* buffer, uint32_t length)
{
    // Not guarded: it only reads this thread's text.
    return standin::copyErrorText(lastError, buffer, length);
}

}  // extern "C"
