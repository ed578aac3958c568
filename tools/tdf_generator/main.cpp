// ventrel-tdf-generator: writes a synthetic timsTOF acquisition (".d" directory with analysis.tdf and
// analysis.tdf_bin in the instrument's format) for tests, samples and benchmarks.
#include "tools/tdf_generator/explicit_frames.h"
#include "tools/tdf_generator/run_description.h"
#include "tools/tdf_generator/synthetic_run.h"
#include "tools/tdf_generator/tdf_writer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <map>

namespace {

// Printed for -h/--help, after an unexpected argument, and when no output directory is given. Its
// last line describes the order in which run() layers the settings.
const char* const usage =
    "usage: ventrel-tdf-generator [options] OUTPUT.d\n"
    "Writes a synthetic timsTOF acquisition (analysis.tdf, analysis.tdf_bin) into OUTPUT.d.\n"
    "A run repeats cycles of one MS1 frame, PASEF frames and diaPASEF frames.\n"
    "  --size NAME            tiny (default), small, medium or large (300 MS1 frames x 900 scans x ~50 peaks)\n"
    "  --json FILE            settings as a JSON object with the names below (\"cycles\": 3, ...), and/or\n"
    "                         explicit \"frames\" and \"dia_window_groups\" (see docs/internals/timsdata.md)\n"
    "  --cycles N             MS1 frames, one per cycle\n"
    "  --pasef-frames N       PASEF frames per cycle\n"
    "  --precursors N         precursors per PASEF frame\n"
    "  --dia-frames N         diaPASEF frames per cycle (each its own window group)\n"
    "  --dia-windows N        isolation windows per diaPASEF frame\n"
    "  --scans N              scans per frame\n"
    "  --peaks X              mean peaks per MS1 scan\n"
    "  --fragment-peaks X     mean peaks per MS/MS scan\n"
    "  --seed N               seed of the random generator\n"
    "  --polarity +|-\n"
    "  --compression-type T   TimsCompressionType written into GlobalMetadata (frames are zstd anyway)\n"
    "  --no-calibration-tables  leave out MzCalibration and TimsCalibration\n"
    "Options apply in order: --size, then --json, then the other options.\n";

// Command-line options and the JSON names they stand for.
const std::map<QString, QString> optionNames = {
    {"--cycles", "cycles"},         {"--pasef-frames", "pasef_frames"},         {"--precursors", "precursors"},
    {"--dia-frames", "dia_frames"}, {"--dia-windows", "dia_windows"},           {"--scans", "scans"},
    {"--peaks", "peaks"},           {"--fragment-peaks", "fragment_peaks"},     {"--seed", "seed"},
    {"--polarity", "polarity"},     {"--compression-type", "compression_type"},
};

// Parses the arguments into a size name, a JSON path, an output directory and a JSON object of
// option values. It layers these onto a RunDescription and writes the run. Returns 0 after help or
// a written run and 2 on a usage error. Every other failure reaches main as an exception.
int run(const QStringList& arguments)
{
    using namespace tdfgen;
    QString size = "tiny";
    QString jsonPath;
    QString output;
    // Holds the command-line settings under their JSON names, so the same setters that check a
    // file's values also check these.
    QJsonObject options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // An option given as the last argument has no value. It then falls through to the
        // unexpected-argument branch instead of reading past the end.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "-h" || argument == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (argument == "--no-calibration-tables") {
            // Stored as JSON false, because the "calibration_tables" setter accepts only a
            // boolean.
            options["calibration_tables"] = false;
        } else if ((argument == "--size" || argument == "--json" || optionNames.count(argument)) && hasValue) {
            // A repeated option overwrites the earlier one, so the last --size, --json or value
            // wins.
            const QString value = arguments[++i];
            if (argument == "--size") {
                size = value;
            } else if (argument == "--json") {
                jsonPath = value;
            } else if (argument == "--polarity" || argument == "--compression-type") {
                // These two stay text. Their setters then require "+" or "-" for polarity and any
                // non-empty text for the compression type.
                options[optionNames.at(argument)] = value;
            } else {
                bool ok = false;
                // Any number parses here: "--cycles 3.5" becomes 3.5, and the whole-number check
                // in the setter refuses it later.
                const double number = value.toDouble(&ok);
                if (!ok)
                    throw std::runtime_error((argument + " needs a number, not '" + value + "'").toStdString());
                options[optionNames.at(argument)] = number;
            }
        } else if (!argument.startsWith("-") && output.isEmpty()) {
            output = argument;
        } else {
            std::fprintf(stderr, "ventrel-tdf-generator: unexpected argument '%s'\n%s", qPrintable(argument), usage);
            return 2;
        }
    }
    if (output.isEmpty()) {
        std::fputs(usage, stderr);
        return 2;
    }

    RunDescription description;
    // The preset comes first, then the file, then the command line. A later source overrides an
    // earlier one, and a "size" inside the file replaces this preset.
    applySizePreset(size, description);
    if (!jsonPath.isEmpty())
        applyJsonFile(jsonPath, description);
    // Runs even when the object is empty. Its errors name "command line" as their source.
    applyJsonObject(options, "command line", description);
    // Runs before TdfWriter exists, so an oversized run fails before the output directory is
    // created.
    checkRunSize(description);
    // The writer's mobility calibration and converter span exactly the scan count of the frames.
    description.options.scanCount = description.settings.scans;

    TdfWriter writer(output.toStdString(), description.options);
    // A non-empty "frames" array from the JSON file selects the explicit-frame path. The synthetic
    // settings then supply only the scan count.
    const SyntheticRunSummary summary =
        description.frames.isEmpty() ? writeSyntheticRun(description.settings, writer)
                                     : writeExplicitFrames(description.diaWindowGroups, description.frames,
                                                           description.settings.scans, "'" + jsonPath + "'", writer);
    // Writes the metadata, commits the database and closes the binary file. Without this call the
    // writer's destructor issues a rollback instead.
    writer.finish();
    std::printf("wrote %s: %llu frames (%llu MS1, %llu PASEF, %llu diaPASEF), %llu precursors, %llu peaks\n",
                qPrintable(output), (unsigned long long)summary.frames, (unsigned long long)summary.ms1Frames,
                (unsigned long long)summary.pasefFrames, (unsigned long long)summary.diaFrames,
                (unsigned long long)summary.precursors, (unsigned long long)summary.peaks);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    try {
        // mid(1) drops the program name. The QCoreApplication must exist for arguments() to be
        // read.
        return run(application.arguments().mid(1));
    } catch (const std::exception& e) {
        // Errors from parsing, checking and writing all end here with exit status 1.
        std::fprintf(stderr, "ventrel-tdf-generator: %s\n", e.what());
        return 1;
    }
}
