// Detector traces (radio or fluorescence): named time -> value curves, grouped in a TraceAcquisition.
#pragma once

#include <QString>
#include <list>
#include <map>

namespace nolda {

class Trace {
public:
    using Points = std::map<double, float>;  // time (minutes) -> value, ascending by time

    Trace() = default;
    explicit Trace(const QString& name) : name_(name) {}

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    const Points& points() const { return points_; }
    Points& points() { return points_; }
    // Stores the value at exactly this time, overwriting an existing point there.
    void addPoint(double time, float value) { points_[time] = value; }

private:
    QString name_;
    Points points_;
};

class TraceAcquisition {
public:
    TraceAcquisition() = default;
    explicit TraceAcquisition(const QString& name) : name_(name) {}

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    const std::list<Trace>& traces() const { return traces_; }
    std::list<Trace>& traces() { return traces_; }
    // Appends a copy of `trace`.
    void appendTrace(const Trace& trace) { traces_.push_back(trace); }

private:
    QString name_;
    std::list<Trace> traces_;
};

}  // namespace nolda
