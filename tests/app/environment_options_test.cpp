// The environment variables that override run settings at the start of a conversion.
#include "app/environment_options.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <map>
#include <string>
#include <vector>

namespace {

// The four variables that the constructor below saves and unsets before each case, so a value left
// in the shell that runs the tests cannot reach a case that does not set it.
const char* const kVariables[] = {"VENTREL_OPTION_CONVERT_UV", "VENTREL_OPTION_UVMS_SCAN_RATIO",
                                  "VENTREL_OPTION_FILTER_THRESHOLD", "VENTREL_OPTION_FILTER_METHOD"};

// Sets the given variables for the duration of a test and restores what was there before.
class ScopedEnvironment {
public:
    // Works in three passes. It records the prior state of each of the four variables, then unsets
    // them all, then sets the case's values. Before setting a name outside the four, such as the
    // mis-cased names in the case-sensitivity row, it records that name's prior state too, so the
    // destructor restores it.
    explicit ScopedEnvironment(const std::map<std::string, std::string>& values)
    {
        // Each record pairs whether the variable was set with its bytes, so an unset variable and
        // one set to the empty string are restored differently.
        for (const char* name : kVariables)
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::make_pair(true, qgetenv(name))
                                                           : std::make_pair(false, QByteArray());
        for (const char* name : kVariables)
            qunsetenv(name);
        for (const auto& v : values) {
            // Only names not yet recorded are saved here. Each of the four was already unset by
            // the loop above, so recording it again would keep the cleared state and lose the
            // original.
            if (saved_.count(v.first) == 0)
                saved_[v.first] = qEnvironmentVariableIsSet(v.first.c_str())
                                      ? std::make_pair(true, qgetenv(v.first.c_str()))
                                      : std::make_pair(false, QByteArray());
            // An empty string still sets the variable, which gives the empty-ratio row a value
            // that is set but empty rather than absent.
            qputenv(v.first.c_str(), QByteArray::fromStdString(v.second));
        }
    }
    // Runs at the end of every loop iteration, since each case builds its own instance. Names that
    // were set get their old bytes back, and the rest are unset.
    ~ScopedEnvironment()
    {
        for (const auto& s : saved_) {
            if (s.second.first)
                qputenv(s.first.c_str(), s.second.second);
            else
                qunsetenv(s.first.c_str());
        }
    }

private:
    std::map<std::string, std::pair<bool, QByteArray>> saved_;
};

// Mode and the customInfo entry are fixed here and checked after every case, which shows that
// fields no variable names pass through untouched.
RunSettings commandLineSettings(bool convertUV, int32_t method, double threshold, int32_t ratio)
{
    RunSettings settings;
    settings.convertUV = convertUV;
    settings.filterMethod = method;
    settings.filterThreshold = threshold;
    settings.uvMsRatio = ratio;
    settings.mode = 3;
    settings.customInfo.insert("k", "v");
    return settings;
}

struct Expected {
    bool convertUV;
    int32_t method;
    double threshold;
    int32_t ratio;
};

const int32_t kFixed = RunSettings::FixedThreshold;
const int32_t kAuto = RunSettings::AutomaticThreshold;

// The rows show an all-or-nothing rule: when any set variable fails to convert, one warning names
// it and all four fields keep their command-line values. In the capital AUTO row, the valid
// threshold and convert-UV values are dropped too. Convert-UV takes an integer, and any nonzero
// one, -1 included, turns it on. The threshold takes decimals and exponents but not nan. The ratio
// must be a whole integer with no trailing text. The method accepts only lower-case auto and
// threshold.
TEST(EnvironmentOptions, VariablesOverrideTheCommandLineAllOrNothing)
{
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
        RunSettings commandLine;
        Expected expected;
        std::string warning;  // empty: none
    } cases[] = {
        {"nothing set", {}, commandLineSettings(true, kFixed, 500, 2), {true, kFixed, 500, 2}, ""},
        {"convert UV 2 turns it on",
         {{"VENTREL_OPTION_CONVERT_UV", "2"}},
         commandLineSettings(false, kFixed, 0, 0),
         {true, kFixed, 0, 0},
         ""},
        {"convert UV 0 wins over -u",
         {{"VENTREL_OPTION_CONVERT_UV", "0"}},
         commandLineSettings(true, kFixed, 0, 0),
         {false, kFixed, 0, 0},
         ""},
        {"convert UV yes keeps -u",
         {{"VENTREL_OPTION_CONVERT_UV", "yes"}},
         commandLineSettings(true, kFixed, 0, 0),
         {true, kFixed, 0, 0},
         "WARNING Unable to convert VENTREL_OPTION_CONVERT_UV value"},
        {"method auto wins over -f 500",
         {{"VENTREL_OPTION_FILTER_METHOD", "auto"}},
         commandLineSettings(false, kFixed, 500, 0),
         {false, kAuto, 500, 0},
         ""},
        {"method threshold",
         {{"VENTREL_OPTION_FILTER_METHOD", "threshold"}},
         commandLineSettings(false, kAuto, 0, 0),
         {false, kFixed, 0, 0},
         ""},
        {"method AUTO in capitals drops every override",
         {{"VENTREL_OPTION_FILTER_METHOD", "AUTO"},
          {"VENTREL_OPTION_FILTER_THRESHOLD", "1000"},
          {"VENTREL_OPTION_CONVERT_UV", "1"}},
         commandLineSettings(false, kFixed, 250, 0),
         {false, kFixed, 250, 0},
         "WARNING Unable to convert VENTREL_OPTION_FILTER_METHOD value"},
        {"threshold and a bad ratio: the command line's threshold",
         {{"VENTREL_OPTION_FILTER_THRESHOLD", "1000"}, {"VENTREL_OPTION_UVMS_SCAN_RATIO", "abc"}},
         commandLineSettings(false, kFixed, 250, 1),
         {false, kFixed, 250, 1},
         "WARNING Unable to convert VENTREL_OPTION_UVMS_SCAN_RATIO value"},
        {"empty ratio",
         {{"VENTREL_OPTION_UVMS_SCAN_RATIO", ""}},
         commandLineSettings(false, kFixed, 0, 4),
         {false, kFixed, 0, 4},
         "WARNING Unable to convert VENTREL_OPTION_UVMS_SCAN_RATIO value"},
        {"ratio with trailing text",
         {{"VENTREL_OPTION_UVMS_SCAN_RATIO", "3x"}},
         commandLineSettings(false, kFixed, 0, 4),
         {false, kFixed, 0, 4},
         "WARNING Unable to convert VENTREL_OPTION_UVMS_SCAN_RATIO value"},
        {"ratio as a decimal is not an integer",
         {{"VENTREL_OPTION_UVMS_SCAN_RATIO", "2.5"}},
         commandLineSettings(false, kFixed, 0, 4),
         {false, kFixed, 0, 4},
         "WARNING Unable to convert VENTREL_OPTION_UVMS_SCAN_RATIO value"},
        {"all four at once",
         {{"VENTREL_OPTION_UVMS_SCAN_RATIO", "3"},
          {"VENTREL_OPTION_FILTER_THRESHOLD", "1e3"},
          {"VENTREL_OPTION_CONVERT_UV", "-1"},
          {"VENTREL_OPTION_FILTER_METHOD", "auto"}},
         commandLineSettings(false, kFixed, 0, 0),
         {true, kAuto, 1000, 3},
         ""},
        {"threshold with decimals",
         {{"VENTREL_OPTION_FILTER_THRESHOLD", "12.75"}},
         commandLineSettings(false, kFixed, 0, 0),
         {false, kFixed, 12.75, 0},
         ""},
        {"threshold not a number",
         {{"VENTREL_OPTION_FILTER_THRESHOLD", "nan"}},
         commandLineSettings(false, kFixed, 7, 0),
         {false, kFixed, 7, 0},
         "WARNING Unable to convert VENTREL_OPTION_FILTER_THRESHOLD value"},
        {"text after a second = is not part of the value",
         {{"VENTREL_OPTION_UVMS_SCAN_RATIO", "5=x"}},
         commandLineSettings(false, kFixed, 0, 0),
         {false, kFixed, 0, 5},
         ""},
        {"names are case-sensitive",
         {{"ventrel_option_convert_uv", "1"}, {"VENTREL_OPTION_CONVERT_UVX", "1"}},
         commandLineSettings(false, kFixed, 0, 0),
         {false, kFixed, 0, 0},
         ""},
    };
    // Each iteration builds a fresh environment and log capture, and both are undone when the
    // iteration ends, so no variable or logged line carries into the next case.
    for (const auto& c : cases) {
        // Declared before the call so the variables are in place when the single-argument
        // applyEnvironment reads the process environment.
        ScopedEnvironment environment(c.environment);
        testsupport::LogCapture warnings;
        const RunSettings settings = applyEnvironment(c.commandLine);
        EXPECT_EQ(settings.convertUV, c.expected.convertUV) << c.what;
        EXPECT_EQ(settings.filterMethod, c.expected.method) << c.what;
        EXPECT_EQ(settings.filterThreshold, c.expected.threshold) << c.what;
        EXPECT_EQ(settings.uvMsRatio, c.expected.ratio) << c.what;
        // Settings the environment does not name pass through.
        EXPECT_EQ(settings.mode, 3) << c.what;
        EXPECT_EQ(settings.customInfo.value("k"), QString("v")) << c.what;
        // A warning becomes a one-line list, so a failing case must log exactly one line and a
        // passing case none.
        const QStringList expectedWarnings =
            c.warning.empty() ? QStringList() : QStringList{QString::fromStdString(c.warning)};
        EXPECT_EQ(warnings.lines(), expectedWarnings) << c.what;
    }
}

// With an explicit list of entries, the first failure in list order is the one reported. The bare
// filter-method name with no '=' fails, and the bad ratio after it logs no second warning. Neither
// the PATH entry nor the entry with an empty name adds a warning.
TEST(EnvironmentOptions, FirstFailureInEnvironmentOrderIsTheOneReported)
{
    const RunSettings commandLine = commandLineSettings(false, kFixed, 0, 0);
    testsupport::LogCapture warnings;
    const RunSettings settings =
        applyEnvironment(commandLine, {"PATH=/bin", "VENTREL_OPTION_CONVERT_UV=1", "VENTREL_OPTION_FILTER_METHOD",
                                       "VENTREL_OPTION_UVMS_SCAN_RATIO=x", "=odd"});
    // The valid convert-UV entry ahead of the failure is still dropped, so the all-or-nothing rule
    // does not depend on entry order.
    EXPECT_FALSE(settings.convertUV);
    EXPECT_EQ(warnings.lines(), QStringList{"WARNING Unable to convert VENTREL_OPTION_FILTER_METHOD value"});
}

}  // namespace
