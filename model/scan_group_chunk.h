// One chunk window of a chunked acquisition (ion-mobility, m/z, SONAR or MRM chunks).
#pragma once

#include "model/enumerations.h"

#include <cstdint>

namespace nolda {

class ScanGroupChunk {
public:
    ScanGroupChunk() = default;
    ScanGroupChunk(int32_t id, int32_t type, double min, double max) : id_(id), type_(type), min_(min), max_(max) {}

    // Kept in memory and dumped, never written to the document.
    int32_t id() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t type() const { return type_; }  // ChunkType
    void setType(int32_t type) { type_ = type; }
    double min() const { return min_; }
    void setMin(double min) { min_ = min; }
    double max() const { return max_; }
    void setMax(double max) { max_ = max; }

private:
    int32_t id_ = 0;
    int32_t type_ = ChunkType::Unknown;
    double min_ = 0.0;
    double max_ = 0.0;
};

}  // namespace nolda
