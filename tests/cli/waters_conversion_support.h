// Waters raw conversions through the built program: raw directories written by ventrel-fixture from
// JSON descriptions into one temporary folder, converted there, and the document read back with SQL.
#pragma once

#include "conversion_support.h"
#include "masslynx/raw_fixture.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace waters {

class WatersConversion : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes the raw directory `name` described by `json`; a refused description fails the test.
    QString raw(const QString& json, const QString& name = "run.raw")
    {
        const testsupport::ProcessResult built = RawFixture::build(json, dir.filePath(name));
        EXPECT_EQ(built.status, 0) << built.err.toStdString();
        return name;
    }

    // Runs ventrel in the folder with `args` followed by the output "out.db" (replaced first).
    conversion::Run convert(const QStringList& args)
    {
        QFile::remove(document());
        return conversion::ventrel(QStringList{"-v", "2"} + args + QStringList{"out.db"}, dir.path());
    }

    // "acquisition name|trace name|time|cpm" of every radio trace point, in stored order.
    QStringList radioTrace() const
    {
        return rows(
            "SELECT a.name, c.name, d.time, d.cpm FROM radio_acquisitions a JOIN radio_chromatograms c ON "
            "c.radio_acquisition_id = a.id JOIN radio_chromatogram_data d ON d.radio_chromatogram_id = c.id "
            "ORDER BY d.id");
    }

    QString document() const { return dir.filePath("out.db"); }
    QStringList rows(const QString& sql) const { return testsupport::queryRows(document(), sql); }
    QString value(const QString& sql) const { return testsupport::queryValue(document(), sql); }

    // "group index|type" per scan group, and "group index|scan index|time" per scan, in id order.
    QStringList groupTypes() const
    {
        return rows(
            "SELECT g.scan_group_index, t.type FROM scan_groups g JOIN scan_group_types t "
            "ON t.scan_group_id = g.id ORDER BY g.id");
    }
    // "m/z|signal" of the scan with this index in this group, points in stored order.
    QStringList points(int groupIndex, int scanIndex) const
    {
        return rows(QString("SELECT printf('%.4f', m.mz), m.signal FROM ms_specdata m JOIN scans s ON s.id = m.scan_id "
                            "JOIN scan_groups g ON g.id = s.scan_group_id WHERE g.scan_group_index = %1 AND "
                            "s.scan_index = %2 ORDER BY m.id")
                        .arg(groupIndex)
                        .arg(scanIndex));
    }

    QTemporaryDir dir;
};

}  // namespace waters
