// The command line as a table: arguments -> exit status, standard error, and the resulting settings.
#include "app/command_line.h"
#include "app/logger.h"
#include "app/usage_text.h"
#include "recording_console.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace {

using Check = std::function<void(const CommandLine&, const Logger&)>;

// Holds what one parse leaves behind: the parsed command line, the lines sent to standard output
// and standard error, and the quiet flag, which has to be read while the Logger still exists.
struct ParseResult {
    CommandLine commandLine;
    QStringList out;
    QStringList err;
    // Copied from the Logger inside parse, because that Logger is destroyed when parse returns.
    bool quiet = false;
};

// Parses with a fresh Logger; `check` sees the result while that Logger still exists.
ParseResult parse(const QStringList& arguments, QChar separator = QLatin1Char('/'), const Check& check = nullptr)
{
    // The parser and the Logger share this recording console, so their output ends up in the same
    // two line lists.
    RecordingConsole console;
    Logger logger(nullptr, console);
    ParseResult result;
    // The program name is added here, so the rows list only the arguments after it; the echo line
    // checked later starts with this name.
    result.commandLine = parseCommandLine(QStringList{"ventrel"} + arguments, logger, console, separator);
    // Runs before shutdown, because checks such as verbosityLevel and isQuiet read the Logger,
    // which lives only inside this function.
    if (check)
        check(result.commandLine, logger);
    // Lines are collected before shutdown, so the test compares what parsing wrote.
    result.out = console.outLines();
    result.err = console.errLines();
    result.quiet = logger.isQuiet();
    logger.shutdown();
    return result;
}

// Closes standard error in every table row with status 1, after that row's own messages; the help
// run does not print it.
const QString kTry = QStringLiteral("Try 'ventrel -h' for more information.");

// One table row: the arguments after the program name, the expected status, standard error
// compared as a whole list (so order and count matter), and an optional check of the parsed
// result.
struct Case {
    const char* name;
    QStringList arguments;
    std::optional<int> status;  // nullopt: the run goes on
    QStringList err;
    // May be null; when set, it runs inside parse while the Logger is still alive.
    Check check;
};

// Flattens a QMultiMap into pairs in iteration order, so tests can check order too: keys ascending
// and, within one key, the value inserted last comes first.
std::vector<std::pair<QString, QString>> entries(const QMultiMap<QString, QString>& map)
{
    std::vector<std::pair<QString, QString>> result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.emplace_back(it.key(), it.value());
    return result;
}

// Each row runs through CommandLineTable; the row index becomes the test name, and PrintTo and
// SCOPED_TRACE show the descriptive name when a check fails.
const Case kCases[] = {
    {"no argument", {}, 1, {"Missing input file argument", kTry}, nullptr},
    {"unknown option with input present",
     {"-x", "in.raw"},
     1,
     {"Unrecognized option: x", kTry},
     [](const CommandLine& c, const Logger&) { EXPECT_EQ(c.inputPath, "in.raw"); }},
    {"missing option argument",
     {"-v"},
     1,
     {"Option requires an argument: v", "Missing input file argument", kTry},
     nullptr},
    {"several errors are all reported",
     {"-x", "-P", "Pos", "-o", "txt", "-y", "in"},
     1,
     {"Unrecognized option: x", "Unknown polarity argument: 'Pos'.", "Unrecognized option: y", kTry},
     nullptr},
    {"clustered flags",
     {"-aqu", "in", "out"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger& l) {
         // -aqu acts as -a, -q and -u in turn, and the two words after it then fill the input and
         // output paths.
         EXPECT_TRUE(c.settings.appendOutput);
         EXPECT_TRUE(c.settings.convertUV);
         EXPECT_TRUE(l.isQuiet());
         EXPECT_EQ(c.inputPath, "in");
         EXPECT_EQ(c.outputPath, "out");
     }},
    {"argument glued to its letter, also inside a cluster",
     {"-pv3", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger& l) {
         // p takes no argument, so v follows, and the rest of the cluster, 3, becomes v's
         // argument.
         EXPECT_TRUE(c.settings.profile);
         EXPECT_EQ(l.verbosityLevel(), 3);
     }},
    {"an argument that begins with '-' is still the argument",
     {"-M", "-v", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger& l) {
         // -M takes the next word even though it starts with '-', so -v is never parsed and
         // verbosity stays at 1.
         EXPECT_EQ(c.settings.radioMeasurement, "-v");
         EXPECT_EQ(l.verbosityLevel(), 1);
         EXPECT_EQ(c.inputPath, "in");
     }},
    {"unknown letter inside a cluster, parsing goes on",
     {"-axu", "in"},
     1,
     {"Unrecognized option: x", kTry},
     [](const CommandLine& c, const Logger&) {
         // x is reported, but a and u on either side of it still act; the error only sets the
         // status.
         EXPECT_TRUE(c.settings.appendOutput);
         EXPECT_TRUE(c.settings.convertUV);
     }},
    {"missing argument at the end of a cluster",
     {"-av"},
     1,
     {"Option requires an argument: v", "Missing input file argument", kTry},
     nullptr},
    {"':' is never an option letter", {"-:", "in"}, 1, {"Unrecognized option: :", kTry}, nullptr},
    {"-- ends the options and is consumed",
     {"--", "-a", "out"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // The '--' is dropped, and -a after it becomes the input path instead of an option.
         EXPECT_FALSE(c.settings.appendOutput);
         EXPECT_EQ(c.inputPath, "-a");
         EXPECT_EQ(c.outputPath, "out");
     }},
    {"a lone - ends the options and is consumed",
     {"-a", "-", "-u", "out"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // -a acts before the lone '-'; -u after it becomes the input path, so convertUV stays
         // false.
         EXPECT_TRUE(c.settings.appendOutput);
         EXPECT_FALSE(c.settings.convertUV);
         EXPECT_EQ(c.inputPath, "-u");
         EXPECT_EQ(c.outputPath, "out");
     }},
    {"options end at the first positional argument",
     {"in", "-a"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // Once 'in' has been read, -a is taken as the output path, not as a flag.
         EXPECT_FALSE(c.settings.appendOutput);
         EXPECT_EQ(c.inputPath, "in");
         EXPECT_EQ(c.outputPath, "-a");
     }},
    {"an argument after the output path is refused",
     {"in", "-a", "out"},
     1,
     {"Unexpected argument after the output file: 'out'", kTry},
     [](const CommandLine& c, const Logger&) { EXPECT_EQ(c.outputPath, "-a"); }},
    {"only the first extra argument is named",
     {"-m", "DDS", "s1.csv", "s2.csv", "all.db", "more.db"},
     1,
     {"Unexpected argument after the output file: 'all.db'", kTry},
     nullptr},
    {"an empty input path is refused", {""}, 1, {kTry}, nullptr},
    // Filter argument.
    {"-f AUTO:5 selects the automatic method",
     {"-f", "AUTO:5", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // AUTO selects method 2; the ':5' sets nothing, so the threshold keeps its default of 0.
         EXPECT_EQ(c.settings.filterMethod, 2);
         EXPECT_EQ(c.settings.filterThreshold, 0.0);
     }},
    {"-f 200",
     {"-f", "AUTO", "-f", "200", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // The later -f wins: a plain number switches back to method 1 and sets the threshold.
         EXPECT_EQ(c.settings.filterMethod, 1);
         EXPECT_EQ(c.settings.filterThreshold, 200.0);
     }},
    {"-f 200:7 keeps the first number",
     {"-f", "200:7", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // With two parts, only the text before the ':' is read as the threshold.
         EXPECT_EQ(c.settings.filterMethod, 1);
         EXPECT_EQ(c.settings.filterThreshold, 200.0);
     }},
    {"-f with a number then text reads the leading number",
     {"-f", " 1.5e3counts", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) { EXPECT_EQ(c.settings.filterThreshold, 1500.0); }},
    {"-f AUTO then THRESHOLD changes only the method",
     {"-f", "150", "-f", "AUTO", "-f", "THRESHOLD", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // Trace: 150 sets method 1 and threshold 150, AUTO sets method 2, THRESHOLD sets method 1
         // again; the threshold of 150 is kept through both words.
         EXPECT_EQ(c.settings.filterMethod, 1);
         EXPECT_EQ(c.settings.filterThreshold, 150.0);
     }},
    {"-f FUNC sets per-function thresholds only",
     {"-f", "FUNC:5000,300", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // The values after FUNC: are numbered from 1 by position and stored per function; the
         // method and the general threshold keep their defaults.
         EXPECT_EQ(c.settings.functionThresholds, (std::map<int32_t, double>{{1, 5000.0}, {2, 300.0}}));
         EXPECT_EQ(c.settings.filterThreshold, 0.0);
         EXPECT_EQ(c.settings.filterMethod, 1);
     }},
    {"a later -f FUNC replaces the values it names and keeps the others",
     {"-f", "FUNC:5000,,300", "-f", "FUNC:7", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // Trace: FUNC:5000,,300 stores 1->5000 and 2->300, because the empty item takes no
         // position; FUNC:7 then replaces only entry 1.
         EXPECT_EQ(c.settings.functionThresholds, (std::map<int32_t, double>{{1, 7.0}, {2, 300.0}}));
     }},
    {"-f FORCE:value forces that threshold with the fixed method",
     {"-f", "AUTO", "-f", "FORCE:12.5", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // FORCE sets method 1 over the earlier AUTO and sets the threshold to the value after the
         // colon.
         EXPECT_EQ(c.settings.filterMethod, 1);
         EXPECT_EQ(c.settings.filterThreshold, 12.5);
     }},
    {"-f FORCE with text that is not a whole number gives 0",
     {"-f", "300", "-f", "FORCE:12abc", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // Unlike the plain number form, which reads ' 1.5e3counts' as 1500, FORCE needs the whole
         // text to be a number; 12abc gives 0 and replaces the earlier 300.
         EXPECT_EQ(c.settings.filterMethod, 1);
         EXPECT_EQ(c.settings.filterThreshold, 0.0);
     }},
    {"-f with three parts only selects the fixed method",
     {"-f", "AUTO", "-f", "1:2:3", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // With three ':'-separated parts no number is read; only the method changes back to 1,
         // and the threshold stays at 0.
         EXPECT_EQ(c.settings.filterMethod, 1);
         EXPECT_EQ(c.settings.filterThreshold, 0.0);
     }},
    // Function argument.
    {"-F he:1,le:2",
     {"-F", "he:1,le:2", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // The defaults are {1}, {2} and {3}; any -F clears all three lists first, so lm, which is
         // not named here, ends up empty.
         EXPECT_EQ(c.settings.lowEnergyFunctions, std::vector<int32_t>{2});
         EXPECT_EQ(c.settings.highEnergyFunctions, std::vector<int32_t>{1});
         EXPECT_TRUE(c.settings.lockMassFunctions.empty());
     }},
    {"-F reports bad tokens, skips odd ones and is no error",
     {"-F", "le:0,xx:3,,le:4,lm,he:1:2,lm:-1,he:+2,le:5", "in"},
     std::nullopt,
     {"Bad -F argument token: 'le:0'.", "Bad -F argument token: 'xx:3'.", "Bad -F argument token: 'lm:-1'.",
      "Bad -F argument token: 'he:+2'."},
     [](const CommandLine& c, const Logger&) {
         // Trace: le:0 reported, xx:3 reported, the empty item skipped, le:4 kept, a bare lm and
         // the three-part he:1:2 dropped without a message, lm:-1 and he:+2 reported, le:5 kept;
         // only unsigned numbers from 1 up are accepted.
         EXPECT_EQ(c.settings.lowEnergyFunctions, (std::vector<int32_t>{4, 5}));
         EXPECT_TRUE(c.settings.highEnergyFunctions.empty());
         EXPECT_TRUE(c.settings.lockMassFunctions.empty());
     }},
    {"-F with only bad tokens leaves all three lists empty",
     {"-F", "xx:1", "in"},
     std::nullopt,
     {"Bad -F argument token: 'xx:1'."},
     [](const CommandLine& c, const Logger&) {
         // The defaults are not restored even when no token is accepted.
         EXPECT_TRUE(c.settings.lowEnergyFunctions.empty());
         EXPECT_TRUE(c.settings.highEnergyFunctions.empty());
         EXPECT_TRUE(c.settings.lockMassFunctions.empty());
     }},
    // Custom information.
    {"-i entries in map order, last added first among equal keys",
     {"-i", "a:1|a:2|b", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         using E = std::vector<std::pair<QString, QString>>;
         // Trace: a:1 and a:2 are stored under a, and b, which has no colon, is stored as b->b;
         // a:2 is listed before a:1 because it was inserted later.
         EXPECT_EQ(entries(c.settings.customInfo), (E{{"a", "2"}, {"a", "1"}, {"b", "b"}}));
     }},
    {"-i accumulates and splits at the first colon only",
     {"-i", "z:1", "-i", "url:http://h:8/p||", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         using E = std::vector<std::pair<QString, QString>>;
         // The empty items from '||' are skipped, and only the first ':' splits, so the value
         // keeps the colon before the port.
         EXPECT_EQ(entries(c.settings.customInfo), (E{{"url", "http://h:8/p"}, {"z", "1"}}));
     }},
    {"-i item with an empty key is an error; the other items are kept",
     {"-i", "a:1|:x", "in"},
     1,
     {"unable to parse key:value option: a:1|:x", kTry},
     [](const CommandLine& c, const Logger&) { EXPECT_EQ(c.settings.customInfo.value("a"), "1"); }},
    // UNIFI argument.
    {"-U sets the four fields; an address keeps its colons",
     {"-U", "token:T|id:S|url:https://u.example:50034/unifi/v1|headers:X-A:1", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // The property name picks the field, and the value keeps everything after the first ':',
         // so the colons in the address and in the header text survive.
         EXPECT_EQ(c.settings.unifiToken, "T");
         EXPECT_EQ(c.settings.unifiId, "S");
         EXPECT_EQ(c.settings.unifiUrl, "https://u.example:50034/unifi/v1");
         EXPECT_EQ(c.settings.unifiHeaders, "X-A:1");
     }},
    {"-U unknown property and empty key are errors",
     {"-U", "id:S|user:me|:x", "in"},
     1,
     {"unknown unifi property: user:me", "unable to parse unifi option: id:S|user:me|:x", kTry},
     [](const CommandLine& c, const Logger&) { EXPECT_EQ(c.settings.unifiId, "S"); }},
    // Polarity, output format, enumerations.
    {"-P POS is stored in lower case",
     {"-P", "POS", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) { EXPECT_EQ(c.settings.polarity, "pos"); }},
    {"-P neg",
     {"-P", "neg", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) { EXPECT_EQ(c.settings.polarity, "neg"); }},
    {"-P Pos is refused",
     {"-P", "Pos", "in"},
     1,
     {"Unknown polarity argument: 'Pos'.", kTry},
     [](const CommandLine& c, const Logger&) { EXPECT_TRUE(c.settings.polarity.isEmpty()); }},
    {"-o txt is an error without a message of its own", {"-o", "txt", "in"}, 1, {kTry}, nullptr},
    {"-o TXT",
     {"-o", "TXT", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) { EXPECT_EQ(c.settings.outputFormat, 1); }},
    {"-o SQLITE after TXT",
     {"-o", "TXT", "-o", "SQLITE", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) { EXPECT_EQ(c.settings.outputFormat, 2); }},
    {"-m -s -d text forms",
     {"-m", "MSE", "-s", "SAMPLE", "-d", "Waters Q-TOF", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // The text forms map to numbers: MSE to mode 3, SAMPLE to solution 3, and the device text
         // to device 1.
         EXPECT_EQ(c.settings.mode, 3);
         EXPECT_EQ(c.settings.solution, 3);
         EXPECT_EQ(c.settings.device, 1);
     }},
    {"an unknown mode text ends option parsing",
     {"-m", "msms", "-a", "in"},
     1,
     {"ABORT(Unexpected mode string)", kTry},
     [](const CommandLine& c, const Logger&) {
         // The mode error stops option parsing, so -a never acts and mode keeps 0; 'in' is still
         // taken as the input, since no missing-input message follows.
         EXPECT_FALSE(c.settings.appendOutput);
         EXPECT_EQ(c.settings.mode, 0);
     }},
    {"an unknown device text",
     {"-d", "Waters QTOF"},
     1,
     {"ABORT(Unexpected device string)", "Missing input file argument", kTry},
     nullptr},
    {"an unknown solution text", {"-s", "blank", "in"}, 1, {"ABORT(Unexpected solution string)", kTry}, nullptr},
    // Numbers.
    {"numbers read like the C library",
     {"-t", "12.5min", "-L", "556.2771", "-T", "0.1", "-S", "1e6", "-r", "3x", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // Each number is read from its leading part, the way strtod reads it: 12.5min gives 12.5,
         // and the integer ratio 3x gives 3.
         EXPECT_EQ(c.settings.acquisitionTime, 12.5);
         EXPECT_EQ(c.settings.lockMass, 556.2771);
         EXPECT_EQ(c.settings.lockMassTolerance, 0.1);
         EXPECT_EQ(c.settings.saturationThreshold, 1e6);
         EXPECT_EQ(c.settings.uvMsRatio, 3);
     }},
    {"text that is no number reads as 0",
     {"-t", "abc", "-r", "x3", "-L", "+-5", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // Text with no leading number gives 0 without any message; '+-5' has two signs, so
         // nothing is read.
         EXPECT_EQ(c.settings.acquisitionTime, 0.0);
         EXPECT_EQ(c.settings.uvMsRatio, 0);
         EXPECT_EQ(c.settings.lockMass, 0.0);
     }},
    {"-R AUTO",
     {"-R", "AUTO", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // AUTO selects mode 2 and leaves the base at 0.
         EXPECT_EQ(c.settings.scanRateMode, 2);
         EXPECT_EQ(c.settings.scanRateBase, 0.0);
     }},
    {"-R number after AUTO",
     {"-R", "AUTO", "-R", "30.5", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // A number after AUTO sets mode 1 again and stores the base.
         EXPECT_EQ(c.settings.scanRateMode, 1);
         EXPECT_EQ(c.settings.scanRateBase, 30.5);
     }},
    {"verbosity 0 gives 1",
     {"-v", "2", "-v", "0", "in"},
     std::nullopt,
     {},
     [](const CommandLine&, const Logger& l) { EXPECT_EQ(l.verbosityLevel(), 1); }},
    {"verbosity -5 gives 1",
     {"-v", "-5", "in"},
     std::nullopt,
     {},
     [](const CommandLine&, const Logger& l) { EXPECT_EQ(l.verbosityLevel(), 1); }},
    {"verbosity abc gives 1",
     {"-v", "3", "-v", "abc", "in"},
     std::nullopt,
     {},
     [](const CommandLine&, const Logger& l) { EXPECT_EQ(l.verbosityLevel(), 1); }},
    {"verbosity 7 gives 3",
     {"-v", "7", "in"},
     std::nullopt,
     {},
     [](const CommandLine&, const Logger& l) { EXPECT_EQ(l.verbosityLevel(), 3); }},
    {"verbosity 2",
     {"-v", "2", "in"},
     std::nullopt,
     {},
     [](const CommandLine&, const Logger& l) { EXPECT_EQ(l.verbosityLevel(), 2); }},
    {"strings are stored as given",
     {"-M", "3", "-b", "boxes.json", "-p", "in"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // String options are stored as given, so -M 3 keeps the text '3'.
         EXPECT_EQ(c.settings.radioMeasurement, "3");
         EXPECT_EQ(c.settings.boundingBoxFile, "boxes.json");
         EXPECT_TRUE(c.settings.profile);
     }},
    // Positional arguments.
    {"merge: every argument but the last is a document to merge",
     {"SQLITE_MERGE", "a.db", "b.db", "c.db", "out.db"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // With SQLITE_MERGE as the input, the words between it and the last word fill mergeList,
         // and the last word is the output.
         EXPECT_EQ(c.inputPath, "SQLITE_MERGE");
         EXPECT_EQ(c.mergeList, (QStringList{"a.db", "b.db", "c.db"}));
         EXPECT_EQ(c.outputPath, "out.db");
     }},
    {"merge with only an output",
     {"SQLITE_MERGE", "out.db"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // A single word after SQLITE_MERGE becomes the output, and the merge list stays empty.
         EXPECT_TRUE(c.mergeList.isEmpty());
         EXPECT_EQ(c.outputPath, "out.db");
     }},
    {"without an output the input is inquired",
     {"in.raw"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) { EXPECT_TRUE(c.outputPath.isEmpty()); }},
    {"paths are left alone on a '/' platform",
     {"C:/data/run.raw", "a\\/b\\c"},
     std::nullopt,
     {},
     [](const CommandLine& c, const Logger&) {
         // With '/' as the separator, neither path is rewritten, backslashes included.
         EXPECT_EQ(c.inputPath, "C:/data/run.raw");
         EXPECT_EQ(c.outputPath, "a\\/b\\c");
     }},
};

// gtest finds this overload by argument-dependent lookup, so failure reports show the row name
// instead of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLineTable : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTable, StatusMessagesAndSettings)
{
    const Case& c = GetParam();
    // The row name is attached to every failure message from this row.
    SCOPED_TRACE(c.name);
    const ParseResult r = parse(c.arguments, QLatin1Char('/'), c.check);
    // Both sides are optionals, so a row with nullopt requires exitStatus to hold no value at all.
    EXPECT_EQ(r.commandLine.exitStatus, c.status);
    EXPECT_EQ(r.err, c.err);
    // Every run past option parsing prints the version line and the echo, whatever the outcome.
    ASSERT_EQ(r.out.size(), c.arguments.size() + 2);
    // Trace for the row with only 'in.raw': the version line, the echo and 'arg 1', three lines
    // for one argument, hence size plus two.
    EXPECT_EQ(r.out.first(), versionLine());
    // The echo starts with the program name that parse put first.
    EXPECT_TRUE(r.out[1].startsWith("ventrel"));
}

// gtest test names must be identifiers, and the descriptive row names contain spaces and quotes,
// so the row index is used as the name.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(CommandLine, DefaultsWithoutOptions)
{
    // With only an input path, every field keeps its default.
    const RunSettings s = parse({"in"}).commandLine.settings;
    EXPECT_EQ(s.outputFormat, 2);
    EXPECT_FALSE(s.appendOutput);
    EXPECT_EQ(s.acquisitionTime, 0.0);
    EXPECT_EQ(s.filterMethod, 1);
    EXPECT_EQ(s.scanRateMode, 1);
    EXPECT_EQ(s.filterThreshold, 0.0);
    EXPECT_TRUE(s.functionThresholds.empty());
    EXPECT_EQ(s.scanRateBase, 0.0);
    EXPECT_EQ(s.scanRateLogCoefficient, 0.0);
    EXPECT_EQ(s.uvMsRatio, 0);
    EXPECT_EQ(s.saturationThreshold, 0.0);
    EXPECT_FALSE(s.convertUV);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.solution, 0);
    EXPECT_EQ(s.device, 0);
    EXPECT_TRUE(s.radioMeasurement.isEmpty());
    EXPECT_FALSE(s.profile);
    EXPECT_EQ(s.lockMass, 0.0);
    // This default of 0.5 is also the fallback named in the -T warning further down.
    EXPECT_EQ(s.lockMassTolerance, 0.5);
    EXPECT_TRUE(s.polarity.isEmpty());
    // The three function lists start as {1}, {2} and {3}; any -F replaces all of them.
    EXPECT_EQ(s.lowEnergyFunctions, std::vector<int32_t>{1});
    EXPECT_EQ(s.highEnergyFunctions, std::vector<int32_t>{2});
    EXPECT_EQ(s.lockMassFunctions, std::vector<int32_t>{3});
    EXPECT_TRUE(s.customInfo.isEmpty());
    EXPECT_TRUE(s.unifiToken.isEmpty());
    EXPECT_TRUE(s.unifiId.isEmpty());
    // Only the scheme and the ending of the default address are checked.
    EXPECT_TRUE(s.unifiUrl.startsWith("https://"));
    EXPECT_TRUE(s.unifiUrl.endsWith(":50034/unifi/v1"));
    EXPECT_TRUE(s.unifiHeaders.isEmpty());
    EXPECT_TRUE(s.boundingBoxFile.isEmpty());
    EXPECT_TRUE(s.boundingBoxes.empty());
}

TEST(CommandLine, EchoQuotesEveryArgumentAndNumbersThem)
{
    const ParseResult r = parse({"-v", "3", "my file.raw", ""});
    // The echo puts every argument in double quotes, so the space and the empty argument stay
    // visible; then each argument gets its own line, numbered from 1 and in single quotes.
    EXPECT_EQ(r.out, (QStringList{versionLine(), "ventrel \"-v\" \"3\" \"my file.raw\" \"\"", "arg 1: '-v'",
                                  "arg 2: '3'", "arg 3: 'my file.raw'", "arg 4: ''"}));
}

TEST(CommandLine, QuietModeStillPrintsVersionAndEcho)
{
    const ParseResult r = parse({"-q", "in"});
    // -q makes the Logger quiet, yet the version line and the echo are still written.
    EXPECT_TRUE(r.quiet);
    EXPECT_EQ(r.out, (QStringList{versionLine(), "ventrel \"-q\" \"in\"", "arg 1: '-q'", "arg 2: 'in'"}));
}

TEST(CommandLine, HelpPrintsOnlyTheUsageAndEndsWithZero)
{
    // Options before -h have acted, errors included; nothing after it is looked at.
    const ParseResult r = parse({"-x", "-h", "-y"});
    // The status is 0 even though an error was reported before -h.
    EXPECT_EQ(r.commandLine.exitStatus, 0);
    // Only x's error appears: -y after -h is never read, and the kTry line is not printed.
    EXPECT_EQ(r.err, QStringList{"Unrecognized option: x"});
    // Standard output holds only the usage, without the version line or the echo.
    EXPECT_EQ(r.out, usageLines("ventrel"));
}

TEST(CommandLine, VersionPrintsOnlyTheVersionLine)
{
    const ParseResult r = parse({"-V", "in", "out"});
    EXPECT_EQ(r.commandLine.exitStatus, 0);
    EXPECT_TRUE(r.err.isEmpty());
    // Only the version line is printed: no echo and no per-argument lines, unlike an ordinary run.
    EXPECT_EQ(r.out, QStringList{versionLine()});
}

TEST(CommandLine, WindowsSeparatorRewritesBothPathsButNotMergeInputs)
{
    const QChar backslash('\\');
    // Trace: D:\/out/\x/y.db becomes D:\out\x\y.db, so a backslash next to a slash collapses into
    // one separator.
    ParseResult r = parse({"C:/data/run.raw", "D:\\/out/\\x/y.db"}, backslash);
    EXPECT_EQ(r.commandLine.inputPath, "C:\\data\\run.raw");
    EXPECT_EQ(r.commandLine.outputPath, "D:\\out\\x\\y.db");

    r = parse({"SQLITE_MERGE", "a/b.db", "c/d.db", "e/f.db"}, backslash);
    // The merge inputs keep their '/', while the output path after them is rewritten.
    EXPECT_EQ(r.commandLine.mergeList, (QStringList{"a/b.db", "c/d.db"}));
    EXPECT_EQ(r.commandLine.outputPath, "e\\f.db");
}

// Writes JSON files for the -i jsonfile: form into a temporary directory that is removed along
// with the fixture.
class CustomInfoFile : public testing::Test {
protected:
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(CustomInfoFile, ValuesAreAddedUnderTheirKeyInArrayOrder)
{
    const QString path = write("info.json", R"({"keys_values": [
        {"key": "Compound_Name", "values": ["caffeine", "theophylline"]},
        {"key": "Operator", "values": ["Ana", 12, "Bo"]},
        {"values": ["orphan"]}
    ], "other": 1})");
    // The command-line Operator item is inserted before the file's values, which follow in array
    // order; later inserts come first among equal keys, so the command-line value ends up last.
    const ParseResult r = parse({"-i", "Operator:Cy", "-i", "jsonfile:" + path, "in"});
    EXPECT_FALSE(r.commandLine.exitStatus.has_value());
    EXPECT_TRUE(r.err.isEmpty());
    using E = std::vector<std::pair<QString, QString>>;
    // The number 12, the object without a key and the top-level 'other' member add nothing.
    EXPECT_EQ(entries(r.commandLine.settings.customInfo), (E{{"Compound_Name", "theophylline"},
                                                             {"Compound_Name", "caffeine"},
                                                             {"Operator", "Bo"},
                                                             {"Operator", "Ana"},
                                                             {"Operator", "Cy"}}));
}

TEST_F(CustomInfoFile, UnreadableOrBrokenFilesAreErrors)
{
    const QString missing = "jsonfile:" + dir.filePath("missing.json");
    ParseResult r = parse({"-i", missing, "in"});
    EXPECT_EQ(r.commandLine.exitStatus, 1);
    // A missing file gives one message quoting the whole jsonfile: item, followed by kTry.
    EXPECT_EQ(r.err, (QStringList{"unable to open json file: " + missing, kTry}));

    const QString broken = "jsonfile:" + write("broken.json", "{\"keys_values\": [");
    r = parse({"-i", broken, "in"});
    EXPECT_EQ(r.commandLine.exitStatus, 1);
    ASSERT_EQ(r.err.size(), 3);
    EXPECT_EQ(r.err[0], "Error parsing json file: " + broken);
    // Only the end of the parser's description is fixed: byte 17 is the length of the truncated
    // text, which is where the input stops.
    EXPECT_TRUE(r.err[1].endsWith(" (at byte 17)")) << r.err[1].toStdString();
    EXPECT_EQ(r.err[2], kTry);
    // A file that fails to parse adds no entries at all.
    EXPECT_TRUE(r.commandLine.settings.customInfo.isEmpty());

    // Which of two values under one name would count is a guess, so a repeated key is refused.
    const QString repeated = "jsonfile:" + write("repeated.json", R"({"keys_values": [
        {"key": "Operator", "values": ["Ana"], "key": "Compound_Name"}]})");
    r = parse({"-i", repeated, "in"});
    EXPECT_EQ(r.commandLine.exitStatus, 1);
    EXPECT_EQ(r.err, (QStringList{"Error parsing json file: " + repeated,
                                  "the key \"key\" appears twice in one object (at byte 65)", kTry}));
    // Nothing from the file is kept, not even the Operator value that comes before the repeated
    // member.
    EXPECT_TRUE(r.commandLine.settings.customInfo.isEmpty());
}

// Neither infinity nor NaN can be stored, and a negative lock mass, tolerance, saturation threshold or
// scan rate means nothing: each number option falls back to its default with a warning.
TEST(CommandLine, NumbersThatCannotBeMeantTakeTheDefaultWithAWarning)
{
    // Each row gives the arguments, a reader for the affected field, the expected value and the
    // exact warning, or null when no warning is expected.
    const struct {
        QStringList arguments;
        std::function<double(const RunSettings&)> value;
        double expected;
        const char* warning;
    } cases[] = {
        {{"-t", "1e309"},
         [](const RunSettings& s) { return s.acquisitionTime; },
         0.0,
         "The value '1e309' of -t is not a finite number, 0 is used instead"},
        {{"-t", "nan"},
         [](const RunSettings& s) { return s.acquisitionTime; },
         0.0,
         "The value 'nan' of -t is not a finite number, 0 is used instead"},
        {{"-t", "-infinity"},
         [](const RunSettings& s) { return s.acquisitionTime; },
         0.0,
         "The value '-infinity' of -t is not a finite number, 0 is used instead"},
        {{"-t", "-5"}, [](const RunSettings& s) { return s.acquisitionTime; }, -5.0, nullptr},
        {{"-L", "-556.2771"},
         [](const RunSettings& s) { return s.lockMass; },
         0.0,
         "The value '-556.2771' of -L is not a finite number from 0 on, 0 is used instead"},
        {{"-L", "nan"},
         [](const RunSettings& s) { return s.lockMass; },
         0.0,
         "The value 'nan' of -L is not a finite number from 0 on, 0 is used instead"},
        {{"-T", "-1"},
         [](const RunSettings& s) { return s.lockMassTolerance; },
         0.5,
         "The value '-1' of -T is not a finite number from 0 on, 0.5 is used instead"},
        {{"-S", "inf"},
         [](const RunSettings& s) { return s.saturationThreshold; },
         0.0,
         "The value 'inf' of -S is not a finite number from 0 on, 0 is used instead"},
        {{"-R", "-30"},
         [](const RunSettings& s) { return s.scanRateBase; },
         0.0,
         "The value '-30' of -R is not a finite number from 0 on, 0 is used instead"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // A new LogCapture for each row, so problems() holds only this parse's warnings.
        testsupport::LogCapture log;
        const ParseResult r = parse(c.arguments + QStringList{"in"});
        // 1e309 is beyond the double range and reads as infinity, so it draws the same warning as
        // -infinity.
        EXPECT_EQ(c.value(r.commandLine.settings), c.expected);
        // A null warning requires an empty list, so -t -5 must be kept with no warning, unlike the
        // negative values for -L, -T and -R.
        EXPECT_EQ(log.problems(), c.warning ? QStringList(QString::fromLatin1(c.warning)) : QStringList());
    }
}

TEST_F(CustomInfoFile, PrefixIsCaseSensitive)
{
    // "JSONFILE:x" is an ordinary key:value item.
    const ParseResult r = parse({"-i", "JSONFILE:x", "in"});
    // No error: only the lower-case prefix marks the file form.
    EXPECT_FALSE(r.commandLine.exitStatus.has_value());
    // Split at the first colon into the key JSONFILE and the value x.
    EXPECT_EQ(r.commandLine.settings.customInfo.value("JSONFILE"), "x");
}

}  // namespace
