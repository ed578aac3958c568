// The timsdata C interface: frames, TOF index -> m/z and scan number -> 1/K0 of a timsTOF acquisition
// directory (".d" holding analysis.tdf and analysis.tdf_bin).
//
// This build answers the calls by decoding the acquisition's own files (see docs/internals/timsdata.md); a
// Windows build may link the vendor library behind the same declarations instead.
//
// Every call that can fail returns 0 and leaves a text for tims_get_last_error_string (per thread).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// How 1/K0 values would be corrected for the gas pressure in the mobility cell. This decoder computes
// the uncompensated conversion whatever is asked: the compensation formula is not known here.
enum tims_pressure_compensation_strategy {
    TIMS_NO_PRESSURE_COMPENSATION = 0,
    TIMS_GLOBAL_PRESSURE_COMPENSATION = 1,
    TIMS_PER_FRAME_PRESSURE_COMPENSATION = 2
};

// Opens the acquisition directory `analysis_directory` (UTF-8). `use_recalibrated_state` is accepted
// and ignored (the calibration tables of the directory are used as they are). Returns a non-zero
// handle, or 0 on failure (missing or unreadable files, an unsupported compression, an unknown
// pressure-compensation strategy).
uint64_t tims_open_v2(const char* analysis_directory, uint32_t use_recalibrated_state,
                      uint32_t pressure_compensation_strategy);

// Releases the handle; an unknown or zero handle is ignored.
void tims_close(uint64_t handle);

// Reads scans [scan_begin, scan_end) of frame `frame_id` as a frame image of little-endian 32-bit
// words for S = scan_end - scan_begin scans: first the S peak counts, then scan after scan that scan's
// TOF indices followed by its intensities (raw counts), so scan k's data starts at word
// S + 2 * (counts of scans before k). The scan count itself is not a word of the image: the caller
// knows it. The image takes 4 * (S + 2 * peaks) bytes (4 for an empty range, so that 0 keeps meaning
// failure). Returns that size; the image is written into `buffer` only when `length` (bytes) is at
// least that size, so a caller learns the size with a small buffer and repeats. Returns 0 on failure.
uint32_t tims_read_scans_v2(uint64_t handle, int64_t frame_id, uint32_t scan_begin, uint32_t scan_end, void* buffer,
                            uint32_t length);

// Converts `count` TOF indices of frame `frame_id` into m/z values with the frame's calibration.
// Returns 1, or 0 on failure.
uint32_t tims_index_to_mz(uint64_t handle, int64_t frame_id, const double* index, double* mz, uint32_t count);

// Converts `count` scan numbers of frame `frame_id` into 1/K0 values (V·s/cm², no pressure
// compensation). Returns 1, or 0 on failure.
uint32_t tims_scannum_to_oneoverk0(uint64_t handle, int64_t frame_id, const double* scan_number, double* one_over_k0,
                                   uint32_t count);

// Copies the calling thread's last error text, NUL-terminated and cut to `length` bytes, into `buffer`
// (nothing is copied when `buffer` is null or `length` is 0). Returns the size the whole text needs,
// terminating NUL included.
uint32_t tims_get_last_error_string(char* buffer, uint32_t length);

#ifdef __cplusplus
}
#endif
