// What `ventrel-doc info` tells about each acquisition of a document.
#pragma once

#include "tools/doc/lcms_document.h"
#include "tools/doc/mobility.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace doctool {

// Starts as 0 to 0. AcquisitionSummary keeps its ranges in std::optional, so a document with no
// values can be told apart from a real range of 0 to 0.
struct ValueRange {
    double low = 0;
    double high = 0;
    void include(double value);
};

// Defaults to DriftTime. It is held in an optional in ScanGroupSummary, so a scan group can carry
// no mobility at all.
struct MobilityRange {
    MobilityKind kind = MobilityKind::DriftTime;
    int64_t chunks = 0;
    ValueRange values;
};

struct ScanGroupSummary {
    int64_t id = 0;
    int64_t index = 0;
    std::string type;
    double energy = 0;
    int64_t scans = 0;
    int64_t chunks = 0;
    std::optional<MobilityRange> mobility;
};

struct TraceSummary {
    std::string name;
    int64_t points = 0;
};

struct DetectorSummary {
    std::string name;
    std::vector<TraceSummary> traces;
};

struct UvSummary {
    int64_t channels = 0;
    int64_t scans = 0;
    int64_t points = 0;
};

struct AcquisitionSummary {
    int64_t id = 0;
    std::string name;
    std::string device;
    std::string mode;
    std::string solution;
    std::vector<ScanGroupSummary> scanGroups;
    // A std::map, so iterating it yields the MS levels in ascending order, for example 1 before 2.
    std::map<int64_t, int64_t> scansByLevel;  // MS level -> scans
    std::optional<ValueRange> retentionTime;  // minutes
    std::optional<ValueRange> mz;
    int64_t points = 0;
    int64_t msmsWithParent = 0;
    int64_t msmsWithoutParent = 0;
    UvSummary uv;
    std::vector<DetectorSummary> radio;
    std::vector<DetectorSummary> fluorescence;

    int64_t scanCount() const;
};

struct DocumentSummary {
    std::string path;
    std::string formatVersion;
    std::vector<AcquisitionSummary> acquisitions;
};

// Takes a non-const document because reading goes through its connection, and hasTable is
// non-const. runInfo passes a document opened read-only.
DocumentSummary summarizeDocument(LcmsDocument& document);

}  // namespace doctool
