/*
 * Adds the lookup indexes that a fixed list names, inside one immediate transaction. A table that
 * the document lacks is skipped. For each table that is present, an existing index whose leading
 * columns match is reused under its own name; otherwise an index named idx_<table>_<columns> is
 * created. Each table that is present yields one outcome, in list order.
 */
#include "tools/doc/document_indexes.h"

namespace doctool {

namespace {

struct LookupIndex {
    const char* table;
    std::vector<std::string> columns;
};

// The order here is the order of the outcomes that the index command reports.
const LookupIndex lookupIndexes[] = {
    {"ms_specdata", {"scan_id"}},
    {"ms_saturated_data", {"ms_specdata_id"}},
    {"msms_scandata", {"parent_scan_id"}},
    {"scans", {"scan_group_id"}},
    {"scan_groups", {"acquisition_id"}},
    {"scan_group_types", {"scan_group_id"}},
    {"scan_group_chunks", {"scan_group_id", "chunk_index"}},
    {"scan_group_chunk_mzs", {"scan_group_id", "chunk_index"}},
    {"scan_group_chunk_ccs", {"scan_group_id", "chunk_index"}},
    {"acq_info", {"acquisition_id"}},
    {"uv_scans", {"uv_scan_group_id"}},
    {"uv_specdata", {"uv_scan_id"}},
    {"radio_chromatograms", {"radio_acquisition_id"}},
    {"radio_chromatogram_data", {"radio_chromatogram_id"}},
    {"fluo_chromatograms", {"fluo_acquisition_id"}},
    {"fluo_chromatogram_data", {"fluo_chromatogram_id"}},
};

std::string joined(const std::vector<std::string>& columns, const char* separator)
{
    std::string text;
    for (const std::string& column : columns)
        text += (text.empty() ? "" : separator) + column;
    return text;
}

// An index of `table` whose leading columns are `columns` (any name: the user's own, or an earlier
// run's), or an empty text.
std::string existingIndex(SqliteConnection& db, const std::string& table, const std::vector<std::string>& columns)
{
    SqliteQuery indexes(db, "SELECT name FROM pragma_index_list(?)");
    indexes.bind(1, table);
    while (indexes.step()) {
        const std::string name = indexes.text(0);
        SqliteQuery info(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        info.bind(1, name);
        size_t matched = 0;
        // A prefix match: an index on (scan_group_id, chunk_index, x) serves (scan_group_id,
        // chunk_index), but one on (chunk_index) or on scan_group_id alone does not, since its
        // steps run out first.
        while (matched < columns.size() && info.step() && info.text(0) == columns[matched])
            ++matched;
        if (matched == columns.size())
            return name;
    }
    return {};
}

}  // namespace

std::vector<IndexOutcome> addLookupIndexes(LcmsDocument& document)
{
    SqliteConnection& db = document.connection();
    std::vector<IndexOutcome> outcomes;
    // IMMEDIATE takes SQLite's write lock at the start, before the first index is built.
    db.execute("BEGIN IMMEDIATE");
    try {
        for (const LookupIndex& lookup : lookupIndexes) {
            if (!document.hasTable(lookup.table))
                continue;
            IndexOutcome outcome{existingIndex(db, lookup.table, lookup.columns), lookup.table,
                                 joined(lookup.columns, ", "), false};
            if (outcome.name.empty()) {
                // For example, idx_scan_group_chunks_scan_group_id_chunk_index.
                outcome.name = "idx_" + std::string(lookup.table) + "_" + joined(lookup.columns, "_");
                db.execute("CREATE INDEX " + outcome.name + " ON " + lookup.table + "(" + outcome.columns + ")");
                outcome.added = true;
            }
            outcomes.push_back(outcome);
        }
        db.execute("COMMIT");
    } catch (...) {
        // Undoes every index created earlier in this run before the error goes on to the caller.
        db.rollback();
        throw;
    }
    return outcomes;
}

}  // namespace doctool
