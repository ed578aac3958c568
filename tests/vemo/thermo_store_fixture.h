// Thermo raw files for tests: substitute stores written by `ventrel-fixture thermo` from a JSON
// description, each in a fresh temporary directory.
#pragma once

#include "support/test_support.h"

#include <QString>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

class ThermoStoreFixture {
public:
    // Builds `name` from `json`; throws with the tool's message when it refuses the description.
    explicit ThermoStoreFixture(const QString& json, const QString& name = "run.raw")
    {
        if (!dir_.isValid())
            throw std::runtime_error("cannot create a temporary directory");
        path_ = dir_.filePath(name);
        const testsupport::ProcessResult result = build(json, path_);
        if (result.status != 0)
            throw std::runtime_error("ventrel-fixture thermo failed: " + result.err.toStdString());
    }

    // Runs the builder on `json` for `outPath`, whatever the outcome.
    static testsupport::ProcessResult build(const QString& json, const QString& outPath)
    {
        QTemporaryDir scratch;
        const QString description = scratch.filePath("description.json");
        testsupport::writeTextFile(description, json);
        return testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"thermo", description, outPath});
    }

    const QString& path() const { return path_; }
    QString tempPath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString path_;
};
