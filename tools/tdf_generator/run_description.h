// What the generator is asked to write: writer options and either a synthetic run (from a size preset,
// a JSON file and command-line options, later ones winning) or explicit frames from the JSON file.
#pragma once

#include "tools/tdf_generator/synthetic_run.h"
#include "tools/tdf_generator/tdf_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tdfgen {

struct RunDescription {
    TdfWriterOptions options;
    SyntheticRunSettings settings;
    QJsonArray frames;  // explicit frames; empty: write the synthetic run
    QJsonArray diaWindowGroups;
};

// Size presets: "tiny", "small", "medium", "large" (the benchmark's 300 MS1 frames × 900 scans ×
// about 50 peaks, with PASEF frames). Throws std::invalid_argument for an unknown name.
void applySizePreset(const QString& size, RunDescription& description);

// Reads `path` (a JSON object) into `description`. Throws std::runtime_error naming the file and the
// key whose value is wrong.
void applyJsonFile(const QString& path, RunDescription& description);

// Applies the keys of `object` (the JSON file's names: "cycles", "scans", …); `source` names the origin
// in errors.
void applyJsonObject(const QJsonObject& object, const QString& source, RunDescription& description);

// The largest synthetic run the generator writes: at most 10,000 scans per frame, 1,000,000 frames,
// 10,000 peaks per scan on average and 200,000,000 peaks in all. Throws std::runtime_error naming the
// first limit a description passes, before anything is written.
void checkRunSize(const RunDescription& description);

}  // namespace tdfgen
