/*
 * Builds the fixed text the program shows about itself: a version line, the usage screen and an
 * echo of the command line as received. The usage screen is a header, the usage line with the
 * given command name, and one line per option entry. All text is built from Latin-1 literals into
 * QStrings and returned; nothing here prints.
 */
#include "app/usage_text.h"

namespace {

const char* const kProgramName = "ventrel ";
const char* const kVersion = "2.3.49";
// __DATE__ is fixed when this file is compiled, so the shown build date changes only when this
// file is rebuilt.
const char* const kBuildDate = __DATE__;
const char* const kLegalNotice = "Copyright (c) ventrel developers. All rights reserved.";

// One entry per line; the pieces of a line are kept as they read in the usage text.
// clang-format off
const char* const kOptionLines[] = {
    "\t-o: " "output file format - may be set to [TXT|SQLITE], default is SQLITE",
    "\t-a: " "append - do not overwrite the output file if it exists",
    "\t-u: " "uv - activate UV scans conversion",
    "\t-m <mode>: " "set the expected acquisition mode [MSMS|DDS|MSE|MRM|LIST_SAMPLE]",
    "\t-s <solution>: " "set the solution type [BLANK|SAMPLE]",
    "\t-d <device>: " "set the mass spectrometer device [\"Waters Q-TOF\"|"
    "\"Thermo Ion-Trap\"|\"Thermo Orbitrap\"|\"ABSciex Triple-TOF\"|"
    "\"Bruker Q-TOF\"|"
    "\"Waters Triple-Quad\""
    "]",
    "\t-t <time>: set the acquisition time",
    "\t-f <threshold>: " "set the signal filtering threshold, type AUTO for automatic, "
    "FORCE:<value> to force threshold to a value even if there are some hard-coded filters (e.g. agilent),"
    "FUNC:<values> to set a threshold per functions on waters MSE files "
    "(e.g. FUNC:5000,300 for function 1 (5000) and function 2 (300))",
    "\t-r <ratio>: set the desired UV/MS scan number ratio, default is none (valid only for Waters and Thermo Raw "
    "files)",
    "\t-R <ratio>: set the desired number of scans per min, type AUTO for automatic, default is none",
    "\t-M <filename>: set radio measurement file, default is none, file name may be replaced by a number (e.g. "
    "0,1,2,...) to specify an analogic channel inside the MS acquisition file",
    "\t-L <lock-mass>: set lock mass value, default is LeuKet: 556.2771 ",
    "\t-P <polarity filter>: set the charge to filter, POS keyword to keep positive ionization only, NEG keyword to "
    "keep negative ionization only, default is do not filter",
    "\t-q: " "quiet - suppress output on console, does not affect log to file",
    "\t-v <verbosity level>: " "set verbosity level, 1 to 3 (default is 1)",
    "\t-l <log_file>: " "write logs to file",
    "\t-h: " "print this screen",
    "\t-p: " "output profile instead of centroided spectra (valid only for ABSciex files)",
    "\t-F: " "List the functions positions. Keywords are le, he and"
    " lm for low-energy, high energy and lm for lock mass. "
    "e.g. le:2,he:1,lm:3 means that that function 2 is the low energy one"
    " instead of 1, and function 1 is the high energy one instead of 2",
    "\t-i: Add custom information into info table (e.g. -i key1:value1|key2:value2|...)",
    "\t-U: Acces unifi server instead of disk file (e.g. -U token:YYY|id:XXX)",
    "\t-b: bounding box file",
};
// clang-format on

}  // namespace

QString versionLine()
{
    return QString::fromLatin1(kProgramName) + QLatin1String(" ") + QLatin1String(kVersion) +
           QLatin1String(" - Build date: ") + QLatin1String(kBuildDate);
}

QStringList usageLines(const QString& commandName)
{
    // The third line repeats the program name and build date without the version. The list ends
    // with the "Options:" heading, and the option lines are appended after it.
    QStringList lines{versionLine(),
                      QString(),
                      QString::fromLatin1(kProgramName) + QLatin1String("- Build date: ") + QLatin1String(kBuildDate),
                      QString::fromLatin1(kLegalNotice),
                      QString(),
                      QStringLiteral("Usage:"),
                      QLatin1Char('\t') + commandName + QLatin1String(" [options] INPUT_FILE [OUTPUT_FILE]"),
                      QString(),
                      QStringLiteral("Options:")};
    // Adjacent string literals form one array element, so the device entry spread over several
    // source lines comes out as one line.
    for (const char* line : kOptionLines)
        lines << QString::fromLatin1(line);
    // A trailing empty line closes the screen.
    lines << QString();
    return lines;
}

QStringList commandLineEcho(const QStringList& arguments)
{
    // An empty list gives no lines at all, not even an empty command.
    if (arguments.isEmpty())
        return {};
    // Each argument after the command name is wrapped in double quotes with no escaping: ["prog",
    // "a b", "-v"] gives prog "a b" "-v".
    QString command = arguments.first();
    for (int i = 1; i < arguments.size(); ++i)
        command += QLatin1String(" \"") + arguments[i] + QLatin1Char('"');
    QStringList lines{command};
    // Then comes one line per argument, numbered from 1, giving "arg 1: 'a b'" and "arg 2: '-v'"
    // for the same list.
    for (int i = 1; i < arguments.size(); ++i)
        lines << QStringLiteral("arg %1: '").arg(i) + arguments[i] + QLatin1Char('\'');
    return lines;
}
