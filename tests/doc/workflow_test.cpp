// The batch workflow (workflows/Snakefile) run by Snakemake on a folder of the bundled samples with
// two cores, on a sample sheet, and through the Slurm profile with sbatch played by a local script:
// every conversion gets its document and a summary line; a failure is listed and stops nothing.
#include "doc_fixtures.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using testsupport::ProcessResult;
using testsupport::queryValue;

// Path of a file under the test data directory.
QString testData(const QString& name)
{
    return testsupport::testDataDir() + "/" + name;
}

// Runs the workflow in `folder` with the built programs and `settings` (NAME=VALUE).
ProcessResult snakemake(const QString& folder, const QStringList& settings, const QStringList& extra = {},
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    // A missing snakemake fails the test with a hint and returns a default result.
    const QString program = QStandardPaths::findExecutable("snakemake");
    if (program.isEmpty()) {
        ADD_FAILURE() << "snakemake is not installed; scripts/test-deps.sh installs it (Debian package snakemake)";
        return {};
    }
    // The paths of the built ventrel and ventrel-doc come first in the config, followed by the
    // caller's NAME=VALUE settings.
    const QStringList config =
        QStringList{"ventrel=" + testsupport::ventrelBinary(), "ventrel_doc=" + testsupport::toolPath("ventrel-doc")} +
        settings;
    // Runs in folder, so relative settings such as output_dir=out land under it, where the tests
    // read out/summary.tsv. Extra options such as --cores or --profile sit between the Snakefile
    // and --config.
    return testsupport::runProgram(
        program,
        QStringList{"-s", testsupport::sourceDir() + "/workflows/Snakefile"} + extra + QStringList{"--config"} + config,
        folder, environment);
}

// One row of summary.tsv, each column kept as its text.
struct SummaryLine {
    QString sample, file, status, exitStatus, scans, points, seconds, document, message;
};

std::vector<SummaryLine> summary(const QString& path)
{
    std::vector<SummaryLine> lines;
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList rows = testsupport::readTextFile(path).split('\n', Qt::SkipEmptyParts);
    // value(0) gives an empty string for an empty file, so the header check fails instead of
    // indexing out of range.
    EXPECT_EQ(rows.value(0), "sample\tfile\tstatus\texit_status\tscans\tpoints\tseconds\tdocument\tmessage");
    for (const QString& row : rows.mid(1)) {
        const QStringList f = row.split('\t');
        // A row with another field count is reported and left out, so the caller's size check
        // shows the gap.
        EXPECT_EQ(f.size(), 9) << row.toStdString();
        if (f.size() == 9)
            lines.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
    }
    return lines;
}

// The folder of inputs: the README's sample, an Xcalibur export, a timsTOF acquisition, a real Thermo
// file and a CSV file that cannot be converted.
void fillInputFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::copy(testsupport::sourceDir() + "/samples/spectra.csv", folder + "/spectra.csv");
    QFile::copy(testData("csv/bad_precursor.csv"), folder + "/broken.csv");
    QFile::copy(testData("thermo/small.RAW"), folder + "/small.RAW");
    // The generator writes the timsTOF folder tims.d. A fatal assertion in this void helper
    // returns only from the helper, and the test then goes on with a folder that lacks tims.d.
    const ProcessResult generated =
        testsupport::runProgram(testsupport::toolPath("ventrel-tdf-generator"), {folder + "/tims.d"});
    ASSERT_EQ(generated.status, 0) << generated.err.toStdString();
}

// Each converted document holds what the summary says; returns the points of all of them.
int checkConverted(const QString& folder, const std::vector<SummaryLine>& lines)
{
    int points = 0;
    for (const SummaryLine& line : lines) {
        // Failed conversions have no document to check and are skipped.
        if (line.status != "ok")
            continue;
        SCOPED_TRACE(line.sample.toStdString());
        // The document column is relative to the folder the workflow ran in.
        const QString document = folder + "/" + line.document;
        EXPECT_EQ(line.exitStatus, "0");
        // Counts are compared as text against sqlite's own count output.
        EXPECT_EQ(line.scans, queryValue(document, "SELECT count(*) FROM scans"));
        EXPECT_EQ(line.points, queryValue(document, "SELECT count(*) FROM ms_specdata"));
        EXPECT_GT(line.seconds.toDouble(), 0);
        // The sum lets the caller check that a merge kept every point.
        points += line.points.toInt();
    }
    return points;
}

TEST(Workflow, ConvertsAFolderInParallelListsTheFailureAndMerges)
{
    QTemporaryDir work;
    fillInputFolder(work.filePath("in"));
    const ProcessResult run =
        snakemake(work.path(), {"input_dir=in", "output_dir=out", "merge=true"}, {"--cores", "2"});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    // Snakemake's own log confirms that two cores were used.
    EXPECT_TRUE(run.err.contains("Provided cores: 2")) << run.err.toStdString();
    // The run still ends with status 0 although broken fails; the failure is listed with its log
    // folder while the other conversions complete.
    EXPECT_TRUE(
        run.out.contains("3 of 4 conversions succeeded; summary in out/summary.tsv\n"
                         "failed: broken (reasons in the summary, logs in out/logs)"))
        << run.out.toStdString();

    const std::vector<SummaryLine> lines = summary(work.filePath("out/summary.tsv"));
    ASSERT_EQ(lines.size(), 4u);
    QStringList samples;
    for (const SummaryLine& line : lines)
        samples << line.sample + "|" + line.file + "|" + line.status;
    // Lines come sorted by sample name, each sample named after its file's base name, and only
    // broken failed.
    EXPECT_EQ(samples, QStringList({"broken|in/broken.csv|failed", "small|in/small.RAW|ok", "spectra|in/spectra.csv|ok",
                                    "tims|in/tims.d|ok"}));
    EXPECT_EQ(lines[0].exitStatus, "1");
    // The message column holds the converter's error text for the failed sample.
    EXPECT_EQ(lines[0].message, "[ERROR] Unable to parse precursor mz for line: 4 'PRECURSOR MZ,not-a-number'");
    EXPECT_TRUE(QFile::exists(work.filePath("out/logs/broken.log")));

    const int points = checkConverted(work.path(), lines);
    const QString merged = work.filePath("out/merged.db");
    // Only the three successful documents are merged, so the merged file holds 3 acquisitions and
    // exactly their points.
    EXPECT_EQ(queryValue(merged, "SELECT count(*) FROM acquisitions"), "3");
    EXPECT_EQ(queryValue(merged, "SELECT count(*) FROM ms_specdata").toInt(), points);

    // A second run finds everything done and converts nothing again.
    const ProcessResult again =
        snakemake(work.path(), {"input_dir=in", "output_dir=out", "merge=true"}, {"--cores", "2"});
    EXPECT_EQ(again.status, 0);
    // With every output up to date, Snakemake reports that it has nothing to do.
    EXPECT_TRUE(again.err.contains("Nothing to be done")) << again.err.toStdString();
}

TEST(Workflow, SampleSheetNamesInputsModesAndOptions)
{
    QTemporaryDir work;
    fillInputFolder(work.filePath("in"));
    // The inputs are resolved against the sheet's folder in/. readme leaves its mode empty and
    // passes its options to the converter, while tims_dia sets MSE and no options.
    testsupport::writeTextFile(work.filePath("in/sheet.tsv"),
                               "sample\tinput\tmode\toptions\n"
                               "readme\tspectra.csv\t\t-i Compound_Name:caffeine\n"
                               "tims_dia\ttims.d\tMSE\t\n");
    const ProcessResult run = snakemake(work.path(), {"samples=in/sheet.tsv", "output_dir=out"}, {"--cores", "2"});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    const std::vector<SummaryLine> lines = summary(work.filePath("out/summary.tsv"));
    // Only the sheet's two samples are converted, although the folder holds four inputs.
    ASSERT_EQ(lines.size(), 2u);
    checkConverted(work.path(), lines);
    // The -i Compound_Name:caffeine option ends up as the value in acq_info, and documents are
    // named out/documents/<sample>.db.
    EXPECT_EQ(queryValue(work.filePath("out/documents/readme.db"), "SELECT value FROM acq_info"), "caffeine");
    EXPECT_EQ(queryValue(work.filePath("out/documents/tims_dia.db"), "SELECT mode FROM acquisitions"), "MSE");

    // Two rows give the same sample name a; the mode and options columns may be left out of a
    // sheet.
    testsupport::writeTextFile(work.filePath("in/twice.tsv"), "sample\tinput\na\tspectra.csv\na\tsmall.RAW\n");
    const ProcessResult twice = snakemake(work.path(), {"samples=in/twice.tsv", "output_dir=out2"}, {"--cores", "1"});
    // A duplicate sample name must fail the run, with a message naming it.
    EXPECT_NE(twice.status, 0);
    EXPECT_TRUE((twice.out + twice.err).contains("two inputs give the sample name 'a'")) << twice.err.toStdString();
}

TEST(Workflow, RunsThroughTheSlurmProfile)
{
    QTemporaryDir work;
    fillInputFolder(work.filePath("in"));
    // With broken removed, every conversion succeeds and sbatch sees only the three conversions
    // and the merge.
    QFile::remove(work.filePath("in/broken.csv"));
    // sbatch as a cluster would run it, minus the cluster: the job script starts at once, in the
    // background, with its output where --output says, and the job id is printed.
    const QString fakeBin = work.filePath("bin");
    QDir().mkpath(fakeBin);
    // Output goes to slurm-%j.out unless --output=PATH is given, and each call's arguments are
    // appended to sbatch-calls.txt in the working folder. The last argument, the job script, runs
    // in the background with %j replaced by the script's PID, which is printed as the job id.
    testsupport::writeTextFile(fakeBin + "/sbatch",
                               "#!/usr/bin/env bash\n"
                               "output=slurm-%j.out\n"
                               "for a in \"$@\"; do case \"$a\" in --output=*) output=${a#--output=} ;; esac; done\n"
                               "echo \"$*\" >> sbatch-calls.txt\n"
                               "bash \"${!#}\" > \"${output//%j/$$}\" 2>&1 &\n"
                               "echo $$\n");
    // Owner read, write and execute, so the script can run when found on PATH.
    QFile::setPermissions(fakeBin + "/sbatch", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Prepending puts the fake sbatch ahead of any real one on PATH.
    environment.insert("PATH", fakeBin + ":" + environment.value("PATH"));

    const ProcessResult run =
        snakemake(work.path(), {"input_dir=in", "output_dir=out", "merge=true"},
                  {"--profile", testsupport::sourceDir() + "/workflows/profiles/slurm"}, environment);
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    const std::vector<SummaryLine> lines = summary(work.filePath("out/summary.tsv"));
    ASSERT_EQ(lines.size(), 3u);
    checkConverted(work.path(), lines);
    // One submission per conversion and one for the merge; the summary is written locally.
    const QStringList calls =
        testsupport::readTextFile(work.filePath("sbatch-calls.txt")).split('\n', Qt::SkipEmptyParts);
    // 4 calls means 3 conversions plus 1 merge.
    EXPECT_EQ(calls.size(), 4) << calls.join('\n').toStdString();
    // Each conversion job is submitted with the same job name and resource arguments.
    EXPECT_EQ(calls.filter("--job-name=ventrel-convert --cpus-per-task=1 --mem=4000 --time=60").size(), 3);
    // The merge, submitted through sbatch as well, holds all 3 acquisitions.
    EXPECT_EQ(queryValue(work.filePath("out/merged.db"), "SELECT count(*) FROM acquisitions"), "3");
}

}  // namespace
