// The analog step of a Waters raw conversion: radio-detector channels become the acquisition's radio
// trace.
#pragma once

#include <string>

namespace nolda {
class Acquisition;
}

namespace orvo {

// The analog channel asked for on the command line, or none: then every channel whose description
// contains "RAD" (case-sensitive) is a radio channel.
constexpr int kRadioChannelsByDescription = -1;

// Opens the analog channels of the raw directory `path` and makes the acquisition's radio part a
// trace acquisition, named after the channel's description, holding that channel's one trace. With
// several radio channels the last one wins; without any, the radio part stays as it was. `channel`
// names one channel instead (a QString failure when the directory has no such channel). Library
// failures throw MassLynxRawException.
void readRadioChannels(const std::string& path, nolda::Acquisition& acquisition, int channel);

}  // namespace orvo
