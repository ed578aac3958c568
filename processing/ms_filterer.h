// A filter that removes points from one spectrum.
#pragma once

#include "model/spectrum.h"

namespace orvo {

class MSFilterer {
public:
    virtual ~MSFilterer() = default;
    virtual void filter(nolda::Spectrum& spectrum) = 0;
};

}  // namespace orvo
