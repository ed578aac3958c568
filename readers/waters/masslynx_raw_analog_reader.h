// Reads the analog channels (radio detectors, pressures, ...) of a MassLynx acquisition.
#pragma once

#include "readers/waters/masslynx_base_reader.h"

#include <string>
#include <vector>

namespace orvo {

class MassLynxRawAnalogReader : public MassLynxBaseReader {
public:
    explicit MassLynxRawAnalogReader(const std::string& path);

    int getChannelCount();
    // The channel's description (the library's getChannelDesciption); empty when it has none.
    std::string getChannelDescription(int channel);
    // Times (minutes) and values of the channel, of equal length.
    void readChannel(int channel, std::vector<float>& times, std::vector<float>& values);
};

}  // namespace orvo
