// UNIFI conversions run by the built program against the stand-in server: each test gets its own
// folder, with a temporary-files folder (TMPDIR) that must be empty again when the test ends.
#pragma once

#include "conversion_support.h"
#include "unifi/unifi_test_server.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

namespace unifitest {

const QString kToken = QStringLiteral("T0ken-s3cret");
const QString kSampleResult = QStringLiteral("sr-1");

class UnifiConversion : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        temporaries = dir.filePath("tmp");
        ASSERT_TRUE(QDir().mkpath(temporaries));
        output = dir.filePath("out.db");
    }
    void TearDown() override
    {
        EXPECT_EQ(QDir(temporaries).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
            << "temporary files left behind";
    }

    // The scenario with this suite's token and sample result id.
    static QJsonObject withAccess(QJsonObject scenario)
    {
        scenario.insert("token", kToken);
        scenario.insert("sampleResultId", kSampleResult);
        return scenario;
    }

    // The -U argument for `server` (further items after a '|').
    static QString access(const Server& server, const QString& more = QString())
    {
        return "url:" + server.baseUrl() + "|token:" + kToken + "|id:" + kSampleResult + more;
    }

    // Converts the sample result of `server` into the output with `options` (a mode among them).
    conversion::Run convert(const Server& server, const QStringList& options, const QString& moreAccess = QString())
    {
        return conversion::ventrel(options + QStringList{"-U", access(server, moreAccess), "sample", output},
                                   dir.path(), environment());
    }
    QStringList environment() const { return {"TMPDIR=" + temporaries}; }
    QStringList rows(const QString& sql) const { return testsupport::queryRows(output, sql); }

    QTemporaryDir dir;
    QString temporaries;
    QString output;
};

}  // namespace unifitest
