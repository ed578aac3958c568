// The indexes that make look-ups in a document fast: a scan's points, a parent's MS/MS scans, a
// group's scans and chunks, a trace's points. Documents are written without indexes (bulk writing
// is faster without them), and readers that look rows up by reference want them.
#pragma once

#include "tools/doc/lcms_document.h"

#include <string>
#include <vector>

namespace doctool {

struct IndexOutcome {
    std::string name;  // the index that serves the look-up
    std::string table;
    std::string columns;  // "scan_id" or "scan_group_id, chunk_index"
    bool added = false;   // false: an index on these leading columns was already there
};

// Adds every missing index in one transaction and says, per look-up, what serves it. Tables that an
// older document lacks are passed over. Rows and tables are left as they are.
std::vector<IndexOutcome> addLookupIndexes(LcmsDocument& document);

}  // namespace doctool
