#include "app/command_line.h"

#include "app/c_numbers.h"
#include "app/conversion_checks.h"
#include "app/logger.h"
#include "app/option_arguments.h"
#include "app/option_parser.h"
#include "app/token_masking.h"
#include "app/usage_text.h"
#include "diag/log.h"
#include "document/output_target.h"
#include "model/enumerations.h"
#include "model/exceptions.h"

#include <cmath>

const char* const kOptionString = ":aphVquv:l:m:s:d:t:o:f:r:R:M:L:P:F:i:U:S:b:T:";
const char* const kMergeKeyword = "SQLITE_MERGE";

namespace {

enum class Sign { Any, NotNegative };

// The value of a number option, or its default with a warning when the value cannot be meant: NaN and
// infinity cannot be stored (SQL knows neither), and a negative lock mass, tolerance, saturation
// threshold or scan rate would quietly turn the step it controls into nonsense or off.
double checkedNumber(const QString& argument, char option, double fallback, Sign sign)
{
    const double value = leadingDouble(argument);
    if (std::isfinite(value) && (sign == Sign::Any || value >= 0.0))
        return value;
    orvo::log(kelt::log::WARNING, QStringLiteral("The value '%1' of -%2 is not a finite number%3, %4 is used instead")
                                      .arg(argument)
                                      .arg(QLatin1Char(option))
                                      .arg(sign == Sign::Any ? QString() : QStringLiteral(" from 0 on"))
                                      .arg(fallback));
    return fallback;
}

// Applies one parsed option. Returns false on a command-line error; -h and -V set the exit status.
// The model's text conversions (-m, -s, -d) throw on an unknown text.
bool applyOption(int option, const OptionParser& parser, CommandLine& commandLine, Logger& logger, Console& console,
                 const QString& commandName)
{
    RunSettings& settings = commandLine.settings;
    const QString& argument = parser.argument();
    switch (option) {
        case 'o':
            if (argument == QLatin1String("TXT"))
                settings.outputFormat = RunSettings::TextOutput;
            else if (argument == QLatin1String("SQLITE"))
                settings.outputFormat = RunSettings::SQLiteOutput;
            else
                return false;
            return true;
        case 'a':
            settings.appendOutput = true;
            return true;
        case 'u':
            settings.convertUV = true;
            return true;
        case 'm':
            settings.mode = nolda::modeFromText(argument);
            return true;
        case 's':
            settings.solution = nolda::solutionFromText(argument);
            return true;
        case 'd':
            settings.device = nolda::deviceFromText(argument);
            return true;
        case 't':
            settings.acquisitionTime = checkedNumber(argument, 't', 0.0, Sign::Any);
            return true;
        case 'f':
            applyFilterArgument(argument, settings);
            return true;
        case 'r':
            settings.uvMsRatio = leadingInt(argument);
            return true;
        case 'R':
            if (argument == QLatin1String("AUTO")) {
                settings.scanRateMode = RunSettings::AutomaticScanRate;
            } else {
                settings.scanRateMode = RunSettings::GivenScanRate;
                settings.scanRateBase = checkedNumber(argument, 'R', 0.0, Sign::NotNegative);
            }
            return true;
        case 'M':
            settings.radioMeasurement = argument;
            return true;
        case 'L':
            settings.lockMass = checkedNumber(argument, 'L', 0.0, Sign::NotNegative);
            return true;
        case 'P':
            if (argument == QLatin1String("pos") || argument == QLatin1String("neg") ||
                argument == QLatin1String("POS") || argument == QLatin1String("NEG")) {
                settings.polarity = argument.toLower();
                return true;
            }
            console.printErr(QStringLiteral("Unknown polarity argument: '") + argument + QStringLiteral("'."));
            return false;
        case 'q':
            logger.setQuietMode(true);
            return true;
        case 'v':
            logger.setVerbosityLevel(leadingInt(argument));
            return true;
        case 'l':
            commandLine.logFilePath = argument;
            commandLine.logFileGiven = true;
            commandLine.verbosityAtLogFile = logger.verbosityLevel();
            commandLine.quietAtLogFile = logger.isQuiet();
            return true;
        case 'h':
            for (const QString& line : usageLines(commandName))
                console.printOut(line);
            commandLine.exitStatus = 0;
            return true;
        case 'V':
            console.printOut(versionLine());
            commandLine.exitStatus = 0;
            return true;
        case 'p':
            settings.profile = true;
            return true;
        case 'F':
            applyFunctionArgument(argument, settings, console);
            return true;
        case 'i':
            return applyCustomInfoArgument(argument, settings, console);
        case 'U':
            return applyUnifiArgument(argument, settings, console);
        case 'S':
            settings.saturationThreshold = checkedNumber(argument, 'S', 0.0, Sign::NotNegative);
            return true;
        case 'b':
            settings.boundingBoxFile = argument;
            return true;
        case 'T':
            settings.lockMassTolerance =
                checkedNumber(argument, 'T', RunSettings().lockMassTolerance, Sign::NotNegative);
            return true;
        case '?':
            console.printErr(QStringLiteral("Unrecognized option: ") + parser.offendingOption());
            return false;
        case ':':
            console.printErr(QStringLiteral("Option requires an argument: ") + parser.offendingOption());
            return false;
        default:
            // A letter of the option string without a case above: a fault of this file, not of the user.
            console.printErr(QStringLiteral("Unrecognized option: ") + QChar(option));
            return false;
    }
}

// Takes the input path (or the merge list), then the output path, from `arguments` starting at
// `next`. Returns what is wrong with them, in the order a user would fix it.
QStringList takePositionalArguments(const QStringList& arguments, int next, CommandLine& commandLine)
{
    QStringList problems;
    if (next < arguments.size()) {
        commandLine.inputPath = arguments[next++];
        if (commandLine.inputPath == QLatin1String(kMergeKeyword)) {
            // Every further argument but the last is a document to merge; the last is the output.
            while (next < arguments.size() - 1)
                commandLine.mergeList << arguments[next++];
        }
    } else {
        problems << QStringLiteral("Missing input file argument");
    }
    if (next < arguments.size())
        commandLine.outputPath = arguments[next++];
    // A third path is a mistake (a forgotten -M, an option after the paths, two inputs): guessing which
    // path is the output could write over an input.
    if (next < arguments.size())
        problems << QStringLiteral("Unexpected argument after the output file: '%1'")
                        .arg(withUnifiTokenMasked(arguments).at(next));
    return problems;
}

// The log file may not be written over an input or into an input directory, nor be the output: the
// log would destroy the input before it was read, or the output would replace the log (or be damaged
// by it). Returns the refusal, or an empty text.
QString logFileConflict(const CommandLine& commandLine)
{
    const QString logFile = Logger::logFileName(commandLine.logFilePath);
    const bool merging = commandLine.inputPath == QLatin1String(kMergeKeyword);
    try {
        checkWriteSparesInputs(
            QStringLiteral("log file"), logFile,
            merging ? commandLine.mergeList : conversionInputs(commandLine.inputPath, commandLine.settings));
    } catch (const QString& refusal) {
        return refusal;
    }
    if (!commandLine.outputPath.isEmpty() &&
        orvo::resolveOutputTarget(logFile) == orvo::resolveOutputTarget(commandLine.outputPath))
        return QStringLiteral("The log file '%1' is the output file too; choose another log file").arg(logFile);
    return QString();
}

// Opens the log file with the console settings that were in force when -l was given, so that -v and
// -q act on its first message in command-line order.
void startFileLogging(const CommandLine& commandLine, Logger& logger)
{
    const int32_t verbosity = logger.verbosityLevel();
    const bool quiet = logger.isQuiet();
    logger.setVerbosityLevel(commandLine.verbosityAtLogFile);
    logger.setQuietMode(commandLine.quietAtLogFile);
    logger.startFileLogging(commandLine.logFilePath);
    logger.setVerbosityLevel(verbosity);
    logger.setQuietMode(quiet);
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments, Logger& logger, Console& console, QChar separator)
{
    CommandLine commandLine;
    const QString commandName = arguments.value(0);
    OptionParser parser(arguments, QString::fromLatin1(kOptionString));
    bool error = false;
    try {
        for (int option = parser.next(); option != OptionParser::End; option = parser.next()) {
            if (!applyOption(option, parser, commandLine, logger, console, commandName))
                error = true;
            if (commandLine.exitStatus)
                return commandLine;
        }
    } catch (const nolda::Exception& e) {
        // An unknown mode, solution or device text ends option parsing.
        console.printErr(QString::fromUtf8(e.what()));
        error = true;
    }

    QStringList problems = takePositionalArguments(arguments, parser.index(), commandLine);
    commandLine.outputPath = normalisePath(commandLine.outputPath, separator);
    commandLine.inputPath = normalisePath(commandLine.inputPath, separator);

    // The log file opens before the version line, as it would have at -l, unless the run stops here.
    const bool runGoesOn = !error && problems.isEmpty() && !commandLine.inputPath.isEmpty();
    if (runGoesOn && commandLine.logFileGiven) {
        const QString conflict = logFileConflict(commandLine);
        if (conflict.isEmpty())
            startFileLogging(commandLine, logger);
        else
            problems << conflict;
    }

    console.printOut(versionLine());
    for (const QString& line : commandLineEcho(withUnifiTokenMasked(arguments)))
        console.printOut(line);
    for (const QString& problem : problems)
        console.printErr(problem);
    if (error || !problems.isEmpty() || commandLine.inputPath.isEmpty()) {
        console.printErr(QStringLiteral("Try '") + commandName + QStringLiteral(" -h' for more information."));
        commandLine.exitStatus = 1;
    }
    return commandLine;
}

void logStartupReport(const CommandLine& commandLine, const Logger& logger)
{
    // In quiet mode the report reaches neither the console nor the log file.
    if (logger.isQuiet())
        return;
    if (commandLine.inputPath == QLatin1String(kMergeKeyword))
        orvo::log(kelt::log::INFO,
                  QStringLiteral("Input file(s): ") + commandLine.mergeList.join(QStringLiteral(", ")));
    else
        orvo::log(kelt::log::INFO, QStringLiteral("Input file: ") + commandLine.inputPath);
    if (!commandLine.outputPath.isEmpty())
        orvo::log(kelt::log::INFO, QStringLiteral("Output file: ") + commandLine.outputPath);
    if (commandLine.logFileGiven)
        orvo::log(kelt::log::INFO, QStringLiteral("Log file: ") + commandLine.logFilePath);
    orvo::log(kelt::log::INFO, QStringLiteral("Verbosity level: %1").arg(logger.verbosityLevel()));
}
