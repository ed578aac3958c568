// The real timsTOF acquisitions of tests/data/tdf and the vendor's values exported next to them, for
// the tests that check a conversion against those values.
#pragma once

#include "support/compressed_file.h"
#include "support/test_support.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace testsupport {

// A file or acquisition folder of tests/data/tdf.
inline QString tdfData(const QString& name)
{
    return testDataDir() + "/tdf/" + name;
}

// The rows of a reference CSV (zstd-compressed when its name ends in ".zst") after its header line, each
// split at its commas; empty lines are skipped.
inline std::vector<QStringList> readCsv(const QString& path)
{
    QByteArray content;
    if (path.endsWith(".zst")) {
        content = readZstdFile(path);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString());
        content = file.readAll();
    }
    std::vector<QStringList> rows;
    const QList<QByteArray> lines = content.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromLatin1(lines[i]).trimmed();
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
