// Reads a bounding-box file (JSON) into the box table.
#pragma once

#include "readers/text/bounding_box.h"

#include <QString>

namespace orvo {

// Appends the boxes of the JSON file at `path` to `table`. Returns the empty text on success, otherwise
// what is wrong; the table then holds the boxes read before the faulty one. Never throws.
//
// The file holds {"PeaksBoundaries": [{"minMZ", "maxMZ", "minRT", "maxRT", "ScanGroup"}, ...]}; a
// missing or non-numeric value reads as 0, a ScanGroup that is not a whole number as 0. A range is
// either 0 to 0 (not restricted) or has its minimum below its maximum; ScanGroup ids start at 1.
QString loadBoundingBoxes(const QString& path, BoundingBoxTable& table);

}  // namespace orvo
