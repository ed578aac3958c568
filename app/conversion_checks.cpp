/*
 * Checks run before any conversion reads input. conversionInputs gathers the paths a conversion
 * reads, and checkWriteSparesInputs compares a written path against each of them. It compares by
 * canonical path, then by device and inode, then by directory containment. checkDocumentOutput
 * inspects the output's directory and target kind. The radio and bounding-box checks validate or
 * load option values. Every refusal is thrown as a QString message rather than returned.
 */
#include "app/conversion_checks.h"

#include "document/output_target.h"
#include "readers/text/bounding_box_loader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

namespace {

// Exactly one character from 0 to 9; "12" is not a channel and is treated as a file name.
bool isAnalogChannelDigit(const QString& radioMeasurement)
{
    return radioMeasurement.size() == 1 && radioMeasurement[0] >= QLatin1Char('0') &&
           radioMeasurement[0] <= QLatin1Char('9');
}

bool isWritable(const QString& path)
{
    // Asks the operating system whether the process may write the path now, instead of judging
    // from the permission bits.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// Both paths name one existing file. A hard link is a second name of the same file: comparing names
// alone would let a write through one name destroy the input read through the other.
bool isSameFile(const QString& first, const QString& second)
{
    struct stat a {};
    struct stat b {};
    // Both stat calls must succeed, so a path that does not exist never matches anything.
    return ::stat(QFile::encodeName(first).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// `path` lies below the directory `directory` (both canonical).
bool liesInside(const QString& path, const QString& directory)
{
    // The trailing slash stops "/data/run" from matching "/data/run2/x"; a directory already
    // ending in '/', such as "/", is used as it is.
    const QString prefix = directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
    return path.startsWith(prefix);
}

}  // namespace

QStringList conversionInputs(const QString& inputPath, const RunSettings& settings)
{
    // The bounding-box file may be unset here; the empty entry is removed below.
    QStringList inputs{inputPath, settings.boundingBoxFile};
    if (!isAnalogChannelDigit(settings.radioMeasurement))
        inputs << settings.radioMeasurement;
    inputs << settings.customInfoFiles;
    // Drops every option left unset, so no empty path reaches the comparisons in
    // checkWriteSparesInputs.
    inputs.removeAll(QString());
    return inputs;
}

void checkWriteSparesInputs(const QString& role, const QString& path, const QStringList& inputs)
{
    if (path.isEmpty())
        return;
    const QString target = orvo::resolveOutputTarget(path);
    for (const QString& input : inputs) {
        // An input that does not exist has nothing to lose.
        const QString canonicalInput = QFileInfo(input).canonicalFilePath();
        if (canonicalInput.isEmpty())
            continue;
        // The name comparison comes first; the identity check also catches a hard link with a
        // different name.
        if (target == canonicalInput || isSameFile(target, canonicalInput))
            throw QStringLiteral("The %1 '%2' is the input '%3' itself; choose another %1").arg(role, path, input);
        // Only a directory input can contain the target; an input file is handled by the two
        // checks above.
        if (QFileInfo(canonicalInput).isDir() && liesInside(target, canonicalInput))
            throw QStringLiteral("The %1 '%2' lies inside the input directory '%3'; choose another %1")
                .arg(role, path, input);
    }
}

void checkOutputIsNotAnInput(const QString& outputPath, const QString& inputPath, const RunSettings& settings)
{
    checkWriteSparesInputs(QStringLiteral("output file"), outputPath, conversionInputs(inputPath, settings));
}

void checkDocumentOutput(const QString& outputPath)
{
    const QString target = orvo::resolveOutputTarget(outputPath);
    // The directory that holds the target, for example "/out" for "/out/run.sqlite".
    const QString directory = QFileInfo(target).absolutePath();
    if (!QFileInfo(directory).isDir())
        throw QStringLiteral("The output directory '%1' does not exist").arg(directory);
    // The new document is written beside the old one and an append writes its journal there.
    if (!isWritable(directory))
        throw QStringLiteral("The output directory '%1' is not writable").arg(directory);
    const orvo::OutputTargetKind kind = orvo::inspectOutputTarget(target);
    switch (kind) {
        case orvo::OutputTargetKind::Missing:
        // Nothing exists at the path yet, or the existing file is empty, so writing loses nothing.
        case orvo::OutputTargetKind::EmptyFile:
            return;
        case orvo::OutputTargetKind::SQLiteFile:
            // An existing SQLite document may be replaced or appended to, but only when the
            // process can write it.
            if (!isWritable(target))
                throw QStringLiteral(
                    "The output document '%1' is write-protected; it is neither replaced nor "
                    "appended to")
                    .arg(outputPath);
            return;
        case orvo::OutputTargetKind::OtherFile:
            throw QStringLiteral(
                "The output file '%1' exists and is not an SQLite database; it is not replaced "
                "(remove it or choose another output file)")
                .arg(outputPath);
        case orvo::OutputTargetKind::Unreadable:
            throw QStringLiteral("The output file '%1' exists and cannot be read; it is not replaced").arg(outputPath);
        case orvo::OutputTargetKind::Directory:
        case orvo::OutputTargetKind::Special:
            throw QStringLiteral("The output path '%1' is %2; choose another output file")
                .arg(outputPath, orvo::describeUnreplaceableKind(kind));
    }
}

void checkRadioMeasurement(const QString& radioMeasurement)
{
    if (radioMeasurement.isEmpty() || isAnalogChannelDigit(radioMeasurement))
        return;
    static const QStringList accepted{QStringLiteral("Measurement"), QStringLiteral("measurement"),
                                      QStringLiteral("csv"), QStringLiteral("txt")};
    // The suffix comparison is case-sensitive: "run.csv" passes but "run.CSV" does not. Only the
    // text after the last dot counts, so "a.tar.txt" passes.
    if (!accepted.contains(QFileInfo(radioMeasurement).suffix()))
        throw QStringLiteral("Unsupported radio measurement file");
}

void loadBoundingBoxFile(RunSettings& settings)
{
    if (settings.boundingBoxFile.isEmpty())
        return;
    // The loader returns an empty text on success, or error text that is wrapped into the thrown
    // message.
    const QString error = orvo::loadBoundingBoxes(settings.boundingBoxFile, settings.boundingBoxes);
    if (!error.isEmpty())
        throw QStringLiteral("Unable to parse bounding box file: %1 '%2'").arg(settings.boundingBoxFile, error);
}
