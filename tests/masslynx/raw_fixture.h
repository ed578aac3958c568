// Raw directories for the MassLynx tests, written by ventrel-fixture from a JSON description.
#pragma once

#include "support/test_support.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

class RawFixture {
public:
    // Builds `name` inside a fresh temporary directory; throws with the tool's message when it fails.
    explicit RawFixture(const QString& json, const QString& name = "acquisition.raw")
    {
        if (!dir_.isValid())
            throw std::runtime_error("cannot create a temporary directory");
        path_ = dir_.filePath(name);
        const testsupport::ProcessResult result = build(json, path_);
        if (result.status != 0)
            throw std::runtime_error("ventrel-fixture failed: " + result.err.toStdString());
    }

    // Runs the builder on `json` for `outPath`, whatever the outcome.
    static testsupport::ProcessResult build(const QString& json, const QString& outPath)
    {
        QTemporaryDir scratch;
        const QString description = scratch.filePath("description.json");
        testsupport::writeTextFile(description, json);
        return testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"masslynx", description, outPath});
    }

    const QString& path() const { return path_; }
    std::string pathText() const { return path_.toStdString(); }
    QString tempPath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString path_;
};
