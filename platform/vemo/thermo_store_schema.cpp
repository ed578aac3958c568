/*
 * Supplies the SQL script that creates the store's tables. These hold key-value metadata, the
 * acquisition's counts, MS and UV scans keyed by number, analog traces keyed by channel, and
 * scripted failures.
 */
#include "platform/vemo/thermo_store_schema.h"

namespace vemo {

// Arrays are BLOBs of little-endian float64 values. A scan number between 1 and the acquisition's
// count without a row is a scan the library cannot produce.
const char* thermoStoreSchemaSql()
{
    // Only the centroid columns and failures.number allow NULL. ThermoStoreSource treats a NULL
    // centroid_mz as a scan with no stored centroids, and a NULL failure number as matching every
    // number of that operation. The acquisition table has no key, and the reader takes its first
    // row.
    return R"sql(
CREATE TABLE store_info (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE acquisition (
    instrument_model INTEGER NOT NULL,
    ms_scan_count    INTEGER NOT NULL,
    uv_scan_count    INTEGER NOT NULL
);
CREATE TABLE ms_scans (
    number             INTEGER PRIMARY KEY,
    ms_level           INTEGER NOT NULL,
    low_mz             REAL NOT NULL,
    high_mz            REAL NOT NULL,
    retention_time     REAL NOT NULL,
    polarity           INTEGER NOT NULL,
    analyzer           INTEGER NOT NULL,
    ionization         INTEGER NOT NULL,
    scan_type          INTEGER NOT NULL,
    activation         INTEGER NOT NULL,
    data_kind          INTEGER NOT NULL,
    precursor_mz       REAL NOT NULL,
    collision_energy   REAL NOT NULL,
    has_precursor_list INTEGER NOT NULL,
    in_source          INTEGER NOT NULL,
    precursor_mzs      BLOB NOT NULL,
    collision_energies BLOB NOT NULL,
    window_chunk       INTEGER NOT NULL,
    isolation_offset   REAL NOT NULL,
    mz                 BLOB NOT NULL,
    intensity          BLOB NOT NULL,
    centroid_mz        BLOB,
    centroid_intensity BLOB
);
CREATE TABLE uv_scans (
    number      INTEGER PRIMARY KEY,
    time        REAL NOT NULL,
    wavelengths BLOB NOT NULL,
    signals     BLOB NOT NULL
);
CREATE TABLE analog_traces (
    channel INTEGER PRIMARY KEY,
    times   BLOB NOT NULL,
    samples BLOB NOT NULL
);
CREATE TABLE failures (
    operation TEXT NOT NULL,
    number    INTEGER,
    message   TEXT NOT NULL
);
)sql";
}

}  // namespace vemo
