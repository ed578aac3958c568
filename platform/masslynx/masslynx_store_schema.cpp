/*
 * Returns the SQL script that builds an empty store: a key-value info table, small lookup tables
 * and per-function metadata, and tables whose BLOB columns hold the scan, drift, mass-scale, MRM
 * and analog arrays. StoreWriter runs the whole script with sqlite3_exec inside its opening
 * transaction, so the text may hold several statements separated by semicolons.
 */
#include "platform/masslynx/masslynx_store_schema.h"

namespace masslynx {

// The returned pointer is to a string literal, so it stays valid for the whole program and the
// caller never frees it.
const char* storeSchemaSql()
{
    // Composite primary keys such as (function, scan) or (function, scan, bin) allow one row per
    // key, so a plain INSERT of a repeated key fails. Array columns are nullable so an absent
    // array is stored as NULL, apart from an empty one. lock_mass, ccs_calibration and failures
    // have no key, so the row counts there are left to the writer.
    return R"sql(
CREATE TABLE store_info (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE function_types (
    type INTEGER PRIMARY KEY,
    text TEXT
);
CREATE TABLE ion_modes (
    mode INTEGER PRIMARY KEY,
    text TEXT
);
CREATE TABLE functions (
    function          INTEGER PRIMARY KEY,
    type              INTEGER NOT NULL,
    ion_mode          INTEGER NOT NULL,
    continuum         INTEGER NOT NULL,
    start_time        REAL NOT NULL,
    end_time          REAL NOT NULL,
    lock_mass_applies INTEGER NOT NULL
);
CREATE TABLE mass_ranges (
    function    INTEGER NOT NULL,
    range_index INTEGER NOT NULL,
    low         REAL NOT NULL,
    high        REAL NOT NULL,
    PRIMARY KEY (function, range_index)
);
CREATE TABLE scans (
    function       INTEGER NOT NULL,
    scan           INTEGER NOT NULL,
    retention_time REAL NOT NULL,
    masses         BLOB,
    intensities    BLOB,
    flags          BLOB,
    PRIMARY KEY (function, scan)
);
CREATE INDEX scan_times ON scans (function, scan, retention_time);
CREATE TABLE scan_item_names (
    code INTEGER PRIMARY KEY,
    name TEXT
);
CREATE TABLE function_scan_items (
    function      INTEGER NOT NULL,
    code          INTEGER NOT NULL,
    default_value TEXT,
    PRIMARY KEY (function, code)
);
CREATE TABLE scan_item_values (
    function INTEGER NOT NULL,
    scan     INTEGER NOT NULL,
    code     INTEGER NOT NULL,
    value    TEXT,
    PRIMARY KEY (function, scan, code)
);
CREATE TABLE drift_bins (
    function   INTEGER NOT NULL,
    bin        INTEGER NOT NULL,
    drift_time REAL NOT NULL,
    PRIMARY KEY (function, bin)
);
CREATE TABLE mass_scales (
    function     INTEGER NOT NULL,
    scan         INTEGER NOT NULL,
    index_offset INTEGER NOT NULL,
    masses       BLOB,
    PRIMARY KEY (function, scan)
);
CREATE TABLE drift_scans (
    function     INTEGER NOT NULL,
    scan         INTEGER NOT NULL,
    bin          INTEGER NOT NULL,
    mass_indices BLOB,
    intensities  BLOB,
    flags        BLOB,
    PRIMARY KEY (function, scan, bin)
);
CREATE TABLE mrm_transitions (
    function    INTEGER NOT NULL,
    transition  INTEGER NOT NULL,
    precursor   REAL NOT NULL,
    product     REAL NOT NULL,
    times       BLOB,
    intensities BLOB,
    PRIMARY KEY (function, transition)
);
CREATE TABLE analog_channels (
    channel     INTEGER PRIMARY KEY,
    description TEXT,
    times       BLOB,
    samples     BLOB
);
CREATE TABLE lock_mass (
    can_correct       INTEGER NOT NULL,
    reference         REAL,
    stored_corrected  INTEGER NOT NULL,
    applied_lock_mass REAL
);
CREATE TABLE ccs_calibration (
    coefficient REAL NOT NULL,
    exponent    REAL NOT NULL,
    edc         REAL NOT NULL,
    gas_mass    REAL NOT NULL
);
CREATE TABLE failures (
    operation   TEXT NOT NULL,
    reader_kind INTEGER,
    function    INTEGER,
    scan        INTEGER,
    drift_bin   INTEGER,
    code        INTEGER NOT NULL,
    message     TEXT
);
)sql";
}

}  // namespace masslynx
