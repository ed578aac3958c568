// Where profile bins lie in m/z: the three kinds of scale, the chunk correction, and the scales that
// cannot be used.
#include "platform/vemo/finnigan_mz_scale.h"

#include <gtest/gtest.h>

#include <cmath>

using vemo::FinniganMzScale;

namespace {

TEST(FinniganMzScale, PlacesBinsByTheFormulaOfTheirKind)
{
    struct Case {
        const char* kind;
        double first, step;
        std::vector<double> conversion;
        int64_t bin;
        double correction, expected;
    };
    // f is 499.25 = 500 − 3 × 0.25, so frequency bins count from the first value itself, while the
    // first case's bin 3 lands at 202 = 200 + (3 + 1) × 0.5. The expected formulas use the
    // coefficients from index 1 on for four of them and from index 2 on for five or seven, so the
    // trailing 1.0 and 2.0 of the seven-coefficient case never enter the result.
    const double f = 500.0 - 3 * 0.25;  // bin 3 of a falling frequency scale
    const Case cases[] = {
        {"m/z bins count from the first step", 200.0, 0.5, {}, 3, 0.0, 202.0},
        {"m/z bins take the correction", 200.0, 0.5, {}, 0, 0.125, 200.625},
        {"LTQ FT", 500.0, -0.25, {9.0, 0.5, 100000.0, -300.0}, 3, 0.0, 0.5 + 100000.0 / f - 300.0 / (f * f)},
        {"Orbitrap, 7 coefficients",
         500.0,
         -0.25,
         {0, 0, 0.5, 4.7e7, -1.5e7, 1.0, 2.0},
         3,
         0.001,
         0.5 + 4.7e7 / (f * f) - 1.5e7 / (f * f * f * f) + 0.001},
        {"Orbitrap, 5 coefficients",
         500.0,
         -0.25,
         {0, 0, 0.5, 4.7e7, -1.5e7},
         3,
         0.0,
         0.5 + 4.7e7 / (f * f) - 1.5e7 / (f * f * f * f)},
    };
    for (const Case& c : cases) {
        // 100 bins leave bin 3 well inside the scale, so no case is refused for its range.
        const FinniganMzScale scale(c.first, c.step, 100, c.conversion);
        EXPECT_EQ(scale.problem(), "") << c.kind;
        // The tolerance is relative, 1e-12 of the expected m/z, so large and small values are held
        // to the same precision.
        EXPECT_NEAR(scale.mz(c.bin, c.correction), c.expected, 1e-12 * c.expected) << c.kind;
    }
}

TEST(FinniganMzScale, RefusesWhatCannotBePlaced)
{
    struct Case {
        double first, step;
        uint32_t binCount;
        std::vector<double> conversion;
        const char* problem;
    };
    // The fifth case refuses a scale whose frequencies reach 0 = 500 − 2000 × 0.25; the sixth
    // refuses one whose first frequency is already negative.
    const Case cases[] = {
        {200.0, 0.0, 10, {}, "with a step of 0"},
        {NAN, 0.5, 10, {}, "its bins start at nan"},
        {500.0, -0.25, 10, {}, "has 0 conversion coefficients (4, 5 or 7 are understood)"},
        {500.0, -0.25, 10, {1, 2, 3, 4, 5, 6}, "has 6 conversion coefficients"},
        {500.0, -0.25, 2000, {0, 0, 1, 1}, "its frequencies run from 500.000000 to 0.000000"},
        {-1.0, -0.25, 10, {0, 0, 1, 1}, "its frequencies run from -1.000000"},
    };
    for (const Case& c : cases) {
        const FinniganMzScale scale(c.first, c.step, c.binCount, c.conversion);
        // Each expected text is only a fragment of the message, so the message can say more around
        // it.
        EXPECT_NE(scale.problem().find(c.problem), std::string::npos) << scale.problem();
    }
}

}  // namespace
