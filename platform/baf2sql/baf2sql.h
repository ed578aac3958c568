// The baf2sql C interface: the SQLite cache of a Bruker BAF acquisition's metadata and the numeric
// arrays (m/z, intensities) the acquisition stores by id.
//
// This build answers the calls from a BAF array store of its own (docs/internals/baf-store.md): `analysis.baf`
// holds the arrays, the `analysis.sqlite` beside it is the cache. BAF files written by Bruker software
// are refused with an error text that says so. A Windows build may link the vendor library behind the
// same declarations instead.
//
// Calls that can fail return 0 and leave a text for baf2sql_get_last_error_string (per thread).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The name of the SQLite cache that belongs to the BAF file `baf_filename` (UTF-8): `analysis.sqlite`
// in the BAF file's directory. Returns the buffer size the name needs, terminating NUL included, or 0
// on failure (the BAF file is not a readable store, or it has no cache). The name is copied into
// `sql_filename_buf_out` only when `sql_filename_buflen` is at least that size, so a caller asks with a
// null buffer and a length of 0 first.
uint32_t baf2sql_get_sqlite_cache_filename(char* sql_filename_buf_out, uint32_t sql_filename_buflen,
                                           const char* baf_filename);

// Opens the arrays of the BAF file `filename` (UTF-8). `ignore_calibrator_ami` is accepted and has no
// effect: the store holds calibrated m/z values. Returns a non-zero handle, or 0 on failure.
uint64_t baf2sql_array_open_storage(int ignore_calibrator_ami, const char* filename);

// Releases the handle; an unknown or zero handle is ignored.
void baf2sql_array_close_storage(uint64_t handle);

// Sets `*num_elements` to the number of values of array `id`. Returns 1, or 0 on failure (unknown
// handle or array, a damaged array).
int baf2sql_array_get_num_elements(uint64_t handle, uint64_t id, uint64_t* num_elements);

// Copies the values of array `id` into `buf`, which must hold as many doubles as
// baf2sql_array_get_num_elements gives. Returns 1, or 0 on failure.
int baf2sql_array_read_double(uint64_t handle, uint64_t id, double* buf);

// Copies the calling thread's last error text, NUL-terminated and cut to `len` bytes, into `buf`
// (nothing is copied when `buf` is null or `len` is 0). Returns the size the whole text needs,
// terminating NUL included.
uint32_t baf2sql_get_last_error_string(char* buf, uint32_t len);

#ifdef __cplusplus
}
#endif
