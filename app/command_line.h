// The command line of a run: options applied in command-line order to the run settings and to the
// Logger, the version line and the echo, the positional arguments and the normalised paths.
#pragma once

#include "app/console.h"
#include "app/path_normalisation.h"
#include "app/run_settings.h"

#include <QString>
#include <QStringList>
#include <optional>

class Logger;

struct CommandLine {
    RunSettings settings;
    QString inputPath;
    QString outputPath;     // empty: inquire the input instead of converting it
    QStringList mergeList;  // documents to merge when the input is the keyword SQLITE_MERGE
    QString logFilePath;    // the -l argument as given, for the start-up report
    bool logFileGiven = false;
    // The Logger's console settings when -l was given. The file is opened only once the paths of the
    // run are known and checked, with these settings in force, as if it had been opened at -l.
    int32_t verbosityAtLogFile = 1;
    bool quietAtLogFile = false;
    // Set when the run ends here: 0 after -h or -V, 1 after a command-line error.
    std::optional<int> exitStatus;
};

// The option string of the program (letters followed by ':' take an argument).
extern const char* const kOptionString;
// The input keyword that asks for a merge of documents.
extern const char* const kMergeKeyword;

// Parses `arguments` (command name first): options act on the settings and, at once, on `logger`
// (-v, -q); -h and -V print their text and end the run; errors go to the console's standard error.
// Unless the run ends during option parsing, prints the version line and the echo, takes the
// positional arguments (refusing any beyond the output path) and normalises the two paths with
// `separator`. The log file of -l is then checked against the run's inputs and output and opened.
CommandLine parseCommandLine(const QStringList& arguments, Logger& logger, Console& console,
                             QChar separator = platformSeparator());

// Logs the run's input, output, log file and verbosity at the information level (nothing in quiet mode).
void logStartupReport(const CommandLine& commandLine, const Logger& logger);
