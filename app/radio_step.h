// The radio step of the conversion drivers: a radio trace read from its own file joins the acquisition.
#pragma once

#include <QString>

namespace nolda {
class Acquisition;
}

// Which radio reader a radio measurement goes to.
enum class RadioSource {
    None,      // nothing to read
    CsvFile,   // a name ending in ".csv" or ".txt" (case-sensitive)
    LauraFile  // any other non-empty name, read through the Laura server
};

// The analog channel of the input that a radio measurement names: an unsigned decimal number up to 10,
// otherwise -1 (no channel; a radio file is read instead). Thermo and Waters raw readers read that
// channel as the radio trace.
int radioAnalogChannel(const QString& radioMeasurement);

// `analogChannelInUse`: the main reader takes the measurement as one of its own analog channels
// (Thermo and Waters raw files), so no Laura file is read for it.
RadioSource radioSourceOf(const QString& radioMeasurement, bool analogChannelInUse = false);

// Reads the radio measurement into the radio part of `acquisition`; does nothing for RadioSource::None.
// A reader failure throws "Error during radio measurement file conversion".
void addRadioTrace(nolda::Acquisition& acquisition, const QString& radioMeasurement, bool analogChannelInUse = false);
