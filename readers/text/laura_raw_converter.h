// Reads the radio traces of a Laura radio-chromatography measurement through the Laura server.
#pragma once

#include "model/trace.h"

#include <QObject>
#include <QString>

namespace orvo {

// Every radio channel of the measurement becomes one trace, named after the channel, of counts per
// minute over the method's run: point j of n raw values lies at run length / 60 * j / n minutes and
// holds (scintillant + eluate flow rate) * raw(j) / cell volume, the cell volume being the number in
// the method value "Cell Volume" (for example "500 µl") divided by 1000. Non-radio channels are skipped.
//
// The server must be reachable: COM initialised on the calling thread (the Application does it).
class LauraRawConverter : public QObject {
    Q_OBJECT
public:
    explicit LauraRawConverter(QObject* parent = nullptr);

    // Sets the name of `radio` to `path` and appends one trace per radio channel. Returns false on
    // failure; traces appended before the failure stay. Failures of the server calls are logged for
    // debugging only (the caller reports the conversion as failed); a measurement that cannot give
    // counts at all (a cell volume that is not a positive number) is logged as an error.
    bool convert(const QString& path, nolda::TraceAcquisition& radio);
};

}  // namespace orvo
