// The real timsTOF acquisitions of the shared data folder and the vendor's values exported next to
// them, for the tests that check a conversion against those values.
#pragma once

#include "support/test_support.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace testsupport {

// A file or acquisition folder of ../shared/data/tdf.
inline QString tdfData(const QString& name)
{
    return sharedDataDir() + "/tdf/" + name;
}

// The rows of a reference CSV after its header line, each split at its commas; empty lines are skipped.
inline std::vector<QStringList> readCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + path.toStdString());
    std::vector<QStringList> rows;
    QTextStream in(&file);
    in.readLine();  // header
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            rows.push_back(line.split(','));
    }
    return rows;
}

// How far `value` lies from `reference`, in parts per million of the reference.
inline double ppm(double value, double reference)
{
    return std::fabs(value - reference) / reference * 1e6;
}

}  // namespace testsupport
