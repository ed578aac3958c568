/*
 * Tests orvo::loadBoundingBoxes by writing JSON texts to a temporary file and comparing the
 * returned error text and the filled BoundingBoxTable with expectations. A list of cases covers
 * valid boxes, default values and each validation message. Further tests cover unreadable and
 * unparsable files, and check that loading appends to the table rather than replacing it. PrintTo
 * lets gtest show a table one box per line when a comparison fails.
 */
#include "readers/text/bounding_box_loader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <ostream>

namespace orvo {
// Readable failure output for the table.
void PrintTo(const BoundingBoxTable& table, std::ostream* out)
{
    // The table nests group id, then the box's minimum m/z, then the boxes in file order, so each
    // printed box carries both keys.
    for (const auto& group : table)
        for (const auto& byMz : group.second)
            for (const auto& box : byMz.second)
                *out << "\n  group " << group.first << " [" << byMz.first << "]: " << box.mzMin << ".." << box.mzMax
                     << " x " << box.timeMin << ".." << box.timeMax;
}
}  // namespace orvo

namespace {

using orvo::BoundingBox;
using orvo::BoundingBoxTable;

QString box(const QString& fields)
{
    return "{" + fields + "}";
}
// box wraps fields in braces and fileOf puts boxes into the PeaksBoundaries array, so fileOf({})
// is a document with an empty array.
QString fileOf(const QStringList& boxes)
{
    return R"({"PeaksBoundaries": [)" + boxes.join(",") + "]}";
}

// One expectation: the JSON text, the error the loader must return (empty on success) and the
// table it must leave behind.
struct Case {
    const char* what;
    QString json;
    QString error;
    BoundingBoxTable table;
};

TEST(BoundingBoxLoader, TextsToTablesOrErrors)
{
    const QString full = R"("minMZ": 100, "maxMZ": 200, "minRT": 1.5, "maxRT": 2.5, "ScanGroup": 1)";
    // The box that full loads to, in BoundingBox's field order: minimum m/z, maximum m/z, minimum
    // time, maximum time.
    const BoundingBox fullBox{100, 200, 1.5, 2.5};
    // The cases expect loading to stop at the first faulty box and keep the boxes before it: in
    // "boxes before the faulty one stay", fullBox is kept, 9..1 is refused and group 7 is never
    // read. A ScanGroup that is text, fractional or out of range reads as 0 and is refused like a
    // missing one, while -3 is reported as -3. Numbers in messages have six significant digits, so
    // 500.1234567 shows as 500.123.
    const Case cases[] = {
        {"empty array", fileOf({}), "", {}},
        {"one box, other keys ignored",
         R"({"other": 1, "PeaksBoundaries": [{)" + full + R"(, "note": "x"}]})",
         "",
         {{1, {{100.0, {fullBox}}}}}},
        {"zero ranges are unrestricted", fileOf({box(R"("ScanGroup": 3)")}), "", {{3, {{0.0, {BoundingBox{}}}}}}},
        {"same group and m/z minimum: both kept in file order",
         fileOf({box(full), box(R"("minMZ": 100, "maxMZ": 150, "ScanGroup": 1)"),
                 box(R"("minMZ": 50, "maxMZ": 60, "ScanGroup": 2)")}),
         "",
         {{1, {{100.0, {fullBox, BoundingBox{100, 150, 0, 0}}}}}, {2, {{50.0, {BoundingBox{50, 60, 0, 0}}}}}}},
        {"text where a number belongs reads as 0",
         fileOf({box(R"("minMZ": "120", "maxMZ": 200, "ScanGroup": 4)")}),
         "",
         {{4, {{0.0, {BoundingBox{0, 200, 0, 0}}}}}}},
        {"equal m/z ends",
         fileOf({box(R"("minMZ": 500, "maxMZ": 500, "ScanGroup": 1)")}),
         "Invalid box size: 500 500",
         {}},
        {"six significant digits",
         fileOf({box(R"("minMZ": 500.1234567, "maxMZ": 400, "ScanGroup": 1)")}),
         "Invalid box size: 500.123 400",
         {}},
        {"only one m/z end", fileOf({box(R"("minMZ": 10, "ScanGroup": 1)")}), "Invalid box size: 10 0", {}},
        {"reversed times", fileOf({box(R"("minRT": 5, "maxRT": 3, "ScanGroup": 1)")}), "Invalid box size: 5 3", {}},
        {"missing scan group", fileOf({box(R"("minMZ": 1, "maxMZ": 2)")}), "Invalid ScanGroup Id: 0", {}},
        {"fractional scan group", fileOf({box(R"("ScanGroup": 1.5)")}), "Invalid ScanGroup Id: 0", {}},
        {"scan group as text", fileOf({box(R"("ScanGroup": "2")")}), "Invalid ScanGroup Id: 0", {}},
        {"negative scan group", fileOf({box(R"("ScanGroup": -3)")}), "Invalid ScanGroup Id: -3", {}},
        {"scan group beyond the id range", fileOf({box(R"("ScanGroup": 1e10)")}), "Invalid ScanGroup Id: 0", {}},
        {"element that is not an object", fileOf({"5"}), "Invalid ScanGroup Id: 0", {}},
        {"boxes before the faulty one stay",
         fileOf({box(full), box(R"("minMZ": 9, "maxMZ": 1, "ScanGroup": 1)"), box(R"("ScanGroup": 7)")}),
         "Invalid box size: 9 1",
         {{1, {{100.0, {fullBox}}}}}},
        {"top level is an array", "[1, 2]", "Document is not an object", {}},
        {"no PeaksBoundaries", R"({"peaksboundaries": []})", "Unable to find PeaksBoundaries array", {}},
        {"PeaksBoundaries not an array",
         R"({"PeaksBoundaries": {"minMZ": 1}})",
         "Unable to find PeaksBoundaries array",
         {}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every case reuses one path with a fresh table; writeTextFile truncates the file, so no
    // earlier case can leak into the next.
    for (const Case& c : cases) {
        const QString path = dir.filePath("boxes.json");
        testsupport::writeTextFile(path, c.json);
        BoundingBoxTable table;
        // Comparing std::string values gives readable failure output, and c.what names the failing
        // case.
        EXPECT_EQ(orvo::loadBoundingBoxes(path, table).toStdString(), c.error.toStdString()) << c.what;
        EXPECT_EQ(table, c.table) << c.what;
    }
}

TEST(BoundingBoxLoader, UnreadableOrMalformedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BoundingBoxTable table;
    EXPECT_EQ(orvo::loadBoundingBoxes(dir.filePath("absent.json"), table), "Unable to open file");
    // A folder fails at opening just like a missing file.
    EXPECT_EQ(orvo::loadBoundingBoxes(dir.path(), table), "Unable to open file");

    const QString path = dir.filePath("broken.json");
    // An unterminated array, empty text and single-quoted keys must each fail in the parser; only
    // the fixed prefix is checked, plus that some reason follows it.
    for (const QString& text : {QString(R"({"PeaksBoundaries": [)"), QString(""), QString("{'a': 1}")}) {
        testsupport::writeTextFile(path, text);
        const QString error = orvo::loadBoundingBoxes(path, table);
        const QString prefix = "Unable to parse file, ";
        EXPECT_TRUE(error.startsWith(prefix)) << error.toStdString();
        EXPECT_GT(error.size(), prefix.size()) << "the parser's reason is missing";
    }
    // Which of two m/z minimums would count is a guess: refused.
    testsupport::writeTextFile(path, R"({"PeaksBoundaries": [{"minMZ": 1, "maxMZ": 2, "minMZ": 3, "ScanGroup": 1}]})");
    EXPECT_EQ(orvo::loadBoundingBoxes(path, table),
              "Unable to parse file, the key \"minMZ\" appears twice in one object");
    // The table is shared by every call in this test, so this confirms that none of the failures
    // above added a box.
    EXPECT_TRUE(table.empty());
}

TEST(BoundingBoxLoader, AppendsToWhatTheTableHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("boxes.json");
    testsupport::writeTextFile(path, fileOf({box(R"("minMZ": 1, "maxMZ": 2, "ScanGroup": 1)")}));
    BoundingBoxTable table;
    ASSERT_EQ(orvo::loadBoundingBoxes(path, table), "");
    // The second load of the same file must add a second equal box under the same key, which shows
    // the loader appends and never clears the table.
    ASSERT_EQ(orvo::loadBoundingBoxes(path, table), "");
    const BoundingBoxTable expected{{1, {{1.0, {BoundingBox{1, 2, 0, 0}, BoundingBox{1, 2, 0, 0}}}}}};
    EXPECT_EQ(table, expected);
}

}  // namespace
