// Path normalisation per platform separator, and numbers read like the C library whatever the locale.
#include "app/c_numbers.h"
#include "app/path_normalisation.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {

TEST(PathNormalisation, BackslashSeparatorRewritesInThreePasses)
{
    const QChar windows('\\');
    const std::pair<const char*, const char*> cases[] = {
        {"C:/data/run.raw", "C:\\data\\run.raw"},
        {"C:\\/data\\/run.raw", "C:\\data\\run.raw"},  // "\/" pairs become one backslash
        {"C:/\\data/\\run.raw", "C:\\data\\run.raw"},  // so do "/\" pairs
        {"a\\/\\b", "a\\\\b"},                         // the first pass leaves "\\b"
        {"a//b", "a\\\\b"},
        {"", ""},
        {"run.raw", "run.raw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalisePath(c.first, windows), QString(c.second)) << c.first;
}

TEST(PathNormalisation, SlashSeparatorLeavesPathsAlone)
{
    const QChar posix('/');
    for (const char* path : {"/data/run.raw", "C:/data/run.raw", "dir\\name/with\\/odd\\chars", ""})
        EXPECT_EQ(normalisePath(path, posix), QString(path));
}

TEST(PathNormalisation, ThisPlatformUsesItsOwnSeparator)
{
#ifdef _WIN32
    EXPECT_EQ(normalisePath("C:/data/run.raw"), "C:\\data\\run.raw");
#else
    EXPECT_EQ(normalisePath("/data/a\\b.raw"), "/data/a\\b.raw");
#endif
}

TEST(CNumbers, LeadingNumberOrZero)
{
    const std::pair<const char*, double> cases[] = {
        {"12.5", 12.5}, {"  12.5min", 12.5}, {"+3", 3.0},  {"-2.5e2x", -250.0}, {"1e", 1.0},     {".5", 0.5},
        {"abc", 0.0},   {"", 0.0},           {"+-5", 0.0}, {"-", 0.0},          {"1e-400", 0.0}, {"556.2771", 556.2771},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leadingDouble(c.first), c.second) << c.first;
    EXPECT_TRUE(std::isinf(leadingDouble("1e400")));
    EXPECT_GT(leadingDouble("1e400"), 0.0);
    EXPECT_TRUE(std::isinf(leadingDouble("-1e400")));
    EXPECT_LT(leadingDouble("-1e400"), 0.0);
}

// Switches LC_NUMERIC to a locale with a decimal comma: an installed one, or one compiled into a
// temporary folder when the system has the locale sources. False when neither is possible.
bool useDecimalCommaLocale(const QTemporaryDir& dir)
{
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")}) < 0)
        return false;
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(CNumbers, DecimalPointDoesNotDependOnTheLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const QByteArray savedLocPath = qgetenv("LOCPATH");
    QTemporaryDir dir;
    const bool switched = useDecimalCommaLocale(dir);
    const bool decimalComma = switched && *std::localeconv()->decimal_point == ',';
    if (decimalComma) {
        // The C library itself now stops at the '.', which is what the program must not do.
        EXPECT_EQ(std::strtod("556.2771", nullptr), 556.0);
        EXPECT_EQ(leadingDouble("556.2771"), 556.2771);
        EXPECT_EQ(leadingDouble("556,2771"), 556.0);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (savedLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", savedLocPath);
    if (!decimalComma)
        GTEST_SKIP() << "no locale with a decimal comma available";
}

TEST(CNumbers, LeadingIntegerOrZeroClampedToThirtyTwoBits)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"3", 3},
        {" -5", -5},
        {"3x", 3},
        {"x3", 0},
        {"", 0},
        {"2.9", 2},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leadingInt(c.first), c.second) << c.first;
}

}  // namespace
