// The layout of the substitute store: one SQLite file standing in for a Thermo raw file
// (docs/internals/thermo-store.md describes every table and column for people who write stores by hand).
#pragma once

namespace vemo {

// store_info rows that identify the file as a store of this version.
constexpr const char* kStoreFormat = "ventrel-thermo-store";
constexpr int kStoreVersion = 1;

// The CREATE statements of every table, in one script.
const char* thermoStoreSchemaSql();

// The operations a store can make fail (table failures), as the store names them.
namespace StoreOperation {
constexpr const char* Open = "open";
constexpr const char* MSScan = "ms_scan";
constexpr const char* UVScan = "uv_scan";
constexpr const char* AnalogTrace = "analog_trace";
}  // namespace StoreOperation

}  // namespace vemo
