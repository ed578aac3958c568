// Reads a radio trace from a two-column text file (time, counts per minute) into the radio part of
// an acquisition.
#pragma once

#include "model/trace.h"

#include <QObject>
#include <QString>

namespace orvo {

// The file holds one point per line: a time and a count, separated by a tab, a comma or a space,
// whichever occurs exactly once on the first line (tried in that order). A time is either decimal
// minutes or minutes:seconds ("2:3" is 2 min 30 s, "2:03" is 2 min 3 s). All points go into one
// trace named "Undefined".
class CSVRadioConverter : public QObject {
    Q_OBJECT
public:
    explicit CSVRadioConverter(QObject* parent = nullptr);

    // Sets the name of `radio` to `path` and appends the trace. Returns false after logging why (an
    // error) when the file cannot be read or a line cannot be converted; nothing is appended then.
    bool convert(const QString& path, nolda::TraceAcquisition& radio);
};

}  // namespace orvo
