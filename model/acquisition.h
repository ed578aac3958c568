// The in-memory acquisition that a reader fills and the exporter or the text dump writes.
//
// The acquisition owns its scan groups, UV groups and traces by value. The group lists are
// node-based, so a reference to a group stays valid while further groups are appended.
#pragma once

#include "model/enumerations.h"
#include "model/mrm_transition.h"
#include "model/scan_group.h"
#include "model/trace.h"
#include "model/uv_scan.h"

#include <QString>
#include <list>

namespace nolda {

class Acquisition {
public:
    Acquisition() = default;

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    int32_t solution() const { return solution_; }  // Solution
    void setSolution(int32_t solution) { solution_ = solution; }
    int32_t device() const { return device_; }  // Device
    void setDevice(int32_t device) { device_ = device; }
    // Mode; 0 must be replaced before export.
    int32_t mode() const { return mode_; }
    void setMode(int32_t mode) { mode_ = mode; }
    double incubationTime() const { return incubationTime_; }
    void setIncubationTime(double time) { incubationTime_ = time; }

    const std::list<ScanGroup>& scanGroups() const { return scanGroups_; }
    std::list<ScanGroup>& scanGroups() { return scanGroups_; }
    // What a reader starts from: empty header fields and no scan groups. UV groups, traces and MRM
    // transitions are left alone.
    void clearHeaderAndScanGroups();

    // Appends a copy of `group` (a move when given a temporary) and returns the stored group.
    ScanGroup& appendScanGroup(const ScanGroup& group);
    ScanGroup& appendScanGroup(ScanGroup&& group);
    // The last group, or null when there is none.
    ScanGroup* lastScanGroup() { return scanGroups_.empty() ? nullptr : &scanGroups_.back(); }
    const ScanGroup* lastScanGroup() const { return scanGroups_.empty() ? nullptr : &scanGroups_.back(); }

    const std::list<UVScanGroup>& uvScanGroups() const { return uvScanGroups_; }
    std::list<UVScanGroup>& uvScanGroups() { return uvScanGroups_; }
    UVScanGroup& appendUVScanGroup(const UVScanGroup& group);
    UVScanGroup& appendUVScanGroup(UVScanGroup&& group);
    UVScanGroup* lastUVScanGroup() { return uvScanGroups_.empty() ? nullptr : &uvScanGroups_.back(); }
    const UVScanGroup* lastUVScanGroup() const { return uvScanGroups_.empty() ? nullptr : &uvScanGroups_.back(); }

    // Radio traces; exported only when the name is not empty.
    const TraceAcquisition& radio() const { return radio_; }
    TraceAcquisition& radio() { return radio_; }
    void setRadio(const TraceAcquisition& radio) { radio_ = radio; }
    // Fluorescence traces; exported only when there is at least one trace.
    const TraceAcquisition& fluo() const { return fluo_; }
    TraceAcquisition& fluo() { return fluo_; }
    void setFluo(const TraceAcquisition& fluo) { fluo_ = fluo; }

    const MrmTransitions& mrmTransitions() const { return mrmTransitions_; }
    MrmTransitions& mrmTransitions() { return mrmTransitions_; }
    void setMrmTransitions(const MrmTransitions& transitions) { mrmTransitions_ = transitions; }
    // Adds one product m/z below its precursor.
    void addMrmTransition(double precursorMz, double productMz) { mrmTransitions_[precursorMz].push_back(productMz); }

private:
    QString name_;
    int32_t solution_ = Solution::None;
    int32_t device_ = Device::None;
    int32_t mode_ = Mode::None;
    double incubationTime_ = 0.0;
    std::list<ScanGroup> scanGroups_;
    std::list<UVScanGroup> uvScanGroups_;
    TraceAcquisition radio_;
    TraceAcquisition fluo_;
    MrmTransitions mrmTransitions_;
};

}  // namespace nolda
