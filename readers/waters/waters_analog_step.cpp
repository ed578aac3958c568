/*
 * Reads a raw directory's analog channels and installs the chosen ones as the acquisition's radio
 * trace. readRadioChannels picks channels either by index or by the "RAD" description test.
 * adoptRadioChannel reads one channel into a single-trace acquisition and sets it as the radio
 * part.
 */
#include "readers/waters/waters_analog_step.h"

#include "diag/log.h"
#include "model/acquisition.h"
#include "readers/waters/masslynx_raw_analog_reader.h"

#include <QString>
#include <vector>

namespace orvo {

namespace {

void adoptRadioChannel(MassLynxRawAnalogReader& reader, int channel, const QString& description,
                       nolda::Acquisition& acquisition)
{
    std::vector<float> times;
    std::vector<float> values;
    // Times and values are paired by index. The loop runs over times.size(), so values must be at
    // least as long.
    reader.readChannel(channel, times, values);
    nolda::Trace trace(description);
    for (std::size_t i = 0; i < times.size(); ++i)
        trace.addPoint(times[i], values[i]);
    nolda::TraceAcquisition radio(description);
    radio.appendTrace(trace);
    acquisition.setRadio(radio);
    log(kelt::log::INFO, QString("Number of radio adquisition samples: %1").arg(times.size()));
}

}  // namespace

void readRadioChannels(const std::string& path, nolda::Acquisition& acquisition, int channel)
{
    MassLynxRawAnalogReader reader(path);
    const int count = reader.getChannelCount();
    log(kelt::log::INFO, QString("Number of channels of Analog Reader:%1 ").arg(count));
    // The index is checked before any channel is read, so an invalid request leaves the
    // acquisition untouched. For example, index 3 with 3 channels fails, since valid indices run
    // from 0 to 2.
    if (channel != kRadioChannelsByDescription && (channel < 0 || channel >= count))
        throw QString("Analog channel %1 asked for as radio measurement does not exist in %2 (number of channels: %3)")
            .arg(channel)
            .arg(QString::fromLocal8Bit(path.c_str()))
            .arg(count);
    for (int c = 0; c < count; ++c) {
        const QString description = QString::fromStdString(reader.getChannelDescription(c));
        log(kelt::log::INFO, QString("Channel %1 units::%2 ").arg(c).arg(description));
        // With -1 the description decides: "RAD1" matches while "rad1" does not. Otherwise only
        // the channel with the requested index is taken.
        const bool radio = channel == kRadioChannelsByDescription ? description.contains("RAD") : c == channel;
        if (radio)
            adoptRadioChannel(reader, c, description, acquisition);
    }
}

}  // namespace orvo
