/*
 * Checks the conversions between enumeration values and their texts. The parsers accept only exact
 * texts, map the empty text to 0 and abort on anything else. The writers return fixed strings byte
 * for byte. For group and chunk types an out-of-range value gives empty text, while the other
 * kinds abort with a message naming the kind; every abort is read back through abortText.
 */
#include "model/enumerations.h"
#include "model/exceptions.h"
#include "model_test_support.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using modeltest::abortText;

TEST(Enumerations, ParsesExactTextsOnly)
{
    EXPECT_EQ(nolda::modeFromText("MRM"), 4);
    EXPECT_EQ(nolda::modeFromText("DDS"), 2);
    EXPECT_EQ(nolda::modeFromText("LIST_SAMPLE"), 6);
    // Empty text is not an error: it parses to 0, the value a fresh record holds.
    EXPECT_EQ(nolda::modeFromText(""), 0);
    EXPECT_EQ(nolda::deviceFromText("Mobilion"), 10);
    EXPECT_EQ(nolda::deviceFromText("Waters Triple-Quad"), 9);
    EXPECT_EQ(nolda::deviceFromText(""), 0);
    EXPECT_EQ(nolda::solutionFromText("SAMPLE"), 3);
    // Matching is exact and case-sensitive, so lowercase or differently cased texts abort.
    EXPECT_EQ(abortText([] { nolda::modeFromText("msms"); }), "ABORT(Unexpected mode string)");
    EXPECT_EQ(abortText([] { nolda::deviceFromText("waters q-tof"); }), "ABORT(Unexpected device string)");
    EXPECT_EQ(abortText([] { nolda::solutionFromText("Blank"); }), "ABORT(Unexpected solution string)");
}

TEST(Enumerations, WritesTextsByteForByte)
{
    EXPECT_EQ(nolda::modeText(4), "MRM");
    EXPECT_EQ(nolda::polarityText(3), "+-");
    EXPECT_EQ(nolda::ionizationText(15), "MIXED");
    EXPECT_EQ(nolda::ionizationText(11), "MS_CHIP");
    EXPECT_EQ(nolda::deviceText(9), "Waters Triple-Quad");
    // Value 0 gives empty text for device and solution, whereas modeText(0) aborts in the next
    // test.
    EXPECT_EQ(nolda::deviceText(0), "");
    EXPECT_EQ(nolda::solutionText(0), "");
    EXPECT_EQ(nolda::activationText(8), "PTR");
    EXPECT_EQ(nolda::scanTypeText(1), "FULL");
    EXPECT_EQ(nolda::analyzerText(6), "SECTOR");
    EXPECT_EQ(nolda::scanGroupTypeText(3), "Low-Energy MS");
    EXPECT_EQ(nolda::scanGroupTypeText(11), "MRM MS/MS");
    // The group type writer answers out-of-range values, 12 and -1 here, with empty text instead
    // of aborting; the chunk type writer does the same for 6.
    EXPECT_EQ(nolda::scanGroupTypeText(12), "");
    EXPECT_EQ(nolda::scanGroupTypeText(-1), "");
    EXPECT_EQ(nolda::chunkTypeText(0), "");
    // Chunk type 1 is the spelled-out "Unknown", distinct from 0, which gives empty text.
    EXPECT_EQ(nolda::chunkTypeText(1), "Unknown");
    EXPECT_EQ(nolda::chunkTypeText(4), "SONAR");
    EXPECT_EQ(nolda::chunkTypeText(6), "");
}

TEST(Enumerations, OutOfRangeValuesAbortWithTheirMessage)
{
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[] { nolda::modeText(0); }, "ABORT(Unexpected acquisition mode)"},
        {[] { nolda::modeText(7); }, "ABORT(Unexpected acquisition mode)"},
        {[] { nolda::polarityText(4); }, "ABORT(Unexpected acquisition polarity)"},
        {[] { nolda::polarityText(-1); }, "ABORT(Unexpected acquisition polarity)"},
        {[] { nolda::ionizationText(16); }, "ABORT(Unexpected acquisition ionization)"},
        {[] { nolda::activationText(9); }, "ABORT(Unexpected acquisition activation)"},
        {[] { nolda::scanTypeText(9); }, "ABORT(Unexpected acquisition scan type)"},
        {[] { nolda::analyzerText(7); }, "ABORT(Unexpected acquisition analyzer)"},
        {[] { nolda::solutionText(4); }, "ABORT(Unexpected solution type)"},
        {[] { nolda::deviceText(11); }, "ABORT(Unexpected acquisition device)"},
    };
    // Every case runs even after one fails, because EXPECT_EQ does not leave the loop.
    for (const auto& c : cases)
        EXPECT_EQ(abortText(c.call), c.text);
}

}  // namespace
