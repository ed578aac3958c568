// Path normalisation per platform separator, and numbers read like the C library whatever the locale.
#include "app/c_numbers.h"
#include "app/path_normalisation.h"
#include "support/comma_locale.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {

// The cases show the rules: every '/' becomes '\', and a "\/" or "/\" pair collapses to one
// backslash. A doubled backslash that a pass produces is not collapsed again, so a\/\b and a//b
// both end as a\\b.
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

// With '/' as the separator nothing is rewritten: backslashes stay as ordinary characters, and the
// empty path stays empty.
TEST(PathNormalisation, SlashSeparatorLeavesPathsAlone)
{
    const QChar posix('/');
    for (const char* path : {"/data/run.raw", "C:/data/run.raw", "dir\\name/with\\/odd\\chars", ""})
        EXPECT_EQ(normalisePath(path, posix), QString(path));
}

// The one-argument overload uses the build platform's separator, so only a Windows build turns
// slashes into backslashes.
TEST(PathNormalisation, ThisPlatformUsesItsOwnSeparator)
{
#ifdef _WIN32
    EXPECT_EQ(normalisePath("C:/data/run.raw"), "C:\\data\\run.raw");
#else
    EXPECT_EQ(normalisePath("/data/a\\b.raw"), "/data/a\\b.raw");
#endif
}

// leadingDouble reads the longest numeric prefix and gives 0 when there is none. Leading spaces
// are skipped, and "1e" reads as 1 because the exponent has no digits. "1e-400" underflows to 0,
// while ±1e400 overflows to an infinity that keeps its sign.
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

TEST(CNumbers, DecimalPointDoesNotDependOnTheLocale)
{
    CommaLocale locale;
    // CommaLocale switches the process to a locale with a decimal comma; machines without such a
    // locale skip the test.
    if (!locale.active)
        GTEST_SKIP() << "no locale with a decimal comma available";
    // The C library itself now stops at the '.', which is what the program must not do.
    EXPECT_EQ(std::strtod("556.2771", nullptr), 556.0);
    // Under the comma locale, leadingDouble still reads the '.' as the decimal point and stops at
    // the ',' instead.
    EXPECT_EQ(leadingDouble("556.2771"), 556.2771);
    EXPECT_EQ(leadingDouble("556,2771"), 556.0);
}

// "2.9" stops at the point and gives 2. Out-of-range values clamp to the int32 limits: 99999999999
// becomes 2147483647, and its negative becomes -2147483648.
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
