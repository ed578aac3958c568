// What a Waters raw directory tells the drivers: its lock mass from "_extern.inf" and whether it
// holds drift (ion-mobility) files.
#include "app/lock_mass.h"
#include "app/drift_files.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// Each test gets a fresh temporary directory standing for the raw directory. resolve passes a null
// first argument and settings that carry only the given lock mass.
class RawDirectory : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // WriteOnly truncates an existing file, so rewriting in a case loop replaces the earlier
    // content. The file closes when it leaves scope, before resolve reads it.
    void writeExternInf(const QByteArray& content)
    {
        QFile file(dir.filePath("_extern.inf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    double resolve(double given = 0.0)
    {
        RunSettings settings;
        settings.lockMass = given;
        return resolveLockMass(nullptr, dir.path(), settings);
    }
    QTemporaryDir dir;
};

// A nonzero preset is returned unchanged despite the negative polarity line. It is logged with six
// significant digits, so 785.8426 appears as 785.843.
TEST_F(RawDirectory, GivenLockMassWins)
{
    writeExternInf("Polarity\t\t\tES-Negative\n");
    testsupport::LogCapture log;
    EXPECT_EQ(resolve(785.8426), 785.8426);
    EXPECT_EQ(log.lines(), QStringList{"INFO Preset lock mass: 785.843"});
}

// A line starting with the exact word Polarity and containing Negative marks the file negative. A
// line starting with Electron Mass Adjusted and containing Yes marks it adjusted. Without marks
// the positive value is used, and once set a mark stays for the rest of the file. The used mass is
// logged with four decimals, so 554.262022 appears as 554.2620.
TEST_F(RawDirectory, LockMassFromPolarityAndElectronMassAdjustment)
{
    struct Case {
        const char* name;
        QByteArray content;
        double expected;
        QString used;
    };
    const std::vector<Case> cases{
        {"empty file", "", 556.2771, "556.2771"},
        {"positive", "Polarity\t\t\tES+\nElectron Mass Adjusted\tNo\n", 556.2771, "556.2771"},
        {"positive adjusted", "Electron Mass Adjusted\tYes\r\nPolarity\tES+\r\n", 556.2765, "556.2765"},
        {"negative", "Polarity\t\t\tES-Negative\n", 554.2615, "554.2615"},
        {"negative adjusted", "Polarity  Negative\nElectron Mass Adjusted   Yes\n", 554.262022, "554.2620"},
        // Marks persist: a later positive line does not clear them.
        {"marks persist",
         "Polarity Negative\nPolarity Positive\nElectron Mass Adjusted Yes\nElectron Mass Adjusted No\n", 554.262022,
         "554.2620"},
        // Keywords must start the line and are case-sensitive.
        {"keyword inside a line", "Function Polarity Negative\n Electron Mass Adjusted Yes\n", 556.2771, "556.2771"},
        {"other case", "polarity Negative\nPolarity negative\nElectron Mass Adjusted yes\n", 556.2771, "556.2771"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeExternInf(c.content);
        testsupport::LogCapture log;
        EXPECT_EQ(resolve(), c.expected);
        // With no preset, the logged preset is 0.
        EXPECT_EQ(log.lines(), (QStringList{"INFO Preset lock mass: 0", "INFO Lock mass used: " + c.used}));
    }
}

// Without the file, the positive mass is used and logged as with an empty file.
TEST_F(RawDirectory, WithoutExternInfThePositiveMassIsUsed)
{
    testsupport::LogCapture log;
    EXPECT_EQ(resolve(), 556.2771);
    EXPECT_EQ(log.lines(), (QStringList{"INFO Preset lock mass: 0", "INFO Lock mass used: 556.2771"}));
    // Nor is a folder of that name read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("_extern.inf"));
    EXPECT_EQ(resolve(), 556.2771);
}

// Only entries ending in .CDT or .cdt count. .Cdt, a .cdt in the middle of a name and other
// suffixes do not, and a missing directory gives false.
TEST_F(RawDirectory, DriftFilesAreCdtEntriesInEitherOfTheirTwoSpellings)
{
    EXPECT_FALSE(hasDriftFiles(dir.path()));
    testsupport::writeTextFile(dir.filePath("_FUNC001.DAT"), "x");
    testsupport::writeTextFile(dir.filePath("_FUNC001.Cdt"), "x");
    testsupport::writeTextFile(dir.filePath("notes.cdt.txt"), "x");
    EXPECT_FALSE(hasDriftFiles(dir.path()));

    // Separate directories show that each spelling alone is enough.
    QTemporaryDir upper;
    testsupport::writeTextFile(upper.filePath("_FUNC001.CDT"), "x");
    EXPECT_TRUE(hasDriftFiles(upper.path()));
    QTemporaryDir lower;
    testsupport::writeTextFile(lower.filePath("_func002.cdt"), "x");
    EXPECT_TRUE(hasDriftFiles(lower.path()));

    EXPECT_FALSE(hasDriftFiles(dir.filePath("missing.raw")));
}

}  // namespace
