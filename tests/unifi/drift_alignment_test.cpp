// Drift-time alignment: the question asked of the server, its answers read into per-bin tables, and
// the mobility chunks the tables become.
#include "readers/waters/protobuf/drift_alignment.h"
#include "model/scan_group.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using orvo::DriftTimeTables;

TEST(DriftAlignment, QueryCoversEveryBinOverTheMzRange)
{
    // The asserts show 1000 entries per bin with the bins in order. Each bin repeats the same m/z
    // grid, stepping by 0.2 from 100 with 300 left out, so index 1999 is bin 1's last point: 100 +
    // 999·0.2 = 299.8.
    const orvo::DriftAlignmentQuery query = orvo::makeDriftAlignmentQuery(2, 100.0, 300.0);
    ASSERT_EQ(query.bins.size(), 2000u);
    ASSERT_EQ(query.mzs.size(), 2000u);
    EXPECT_EQ(query.bins.front(), 0);
    EXPECT_EQ(query.bins[999], 0);
    EXPECT_EQ(query.bins[1000], 1);
    EXPECT_EQ(query.mzs[0], 100.0);
    EXPECT_DOUBLE_EQ(query.mzs[1], 100.2);
    EXPECT_DOUBLE_EQ(query.mzs[1999], 299.8);

    // The request body carries the energy level as text, and the bin and m/z arrays as the query
    // holds them.
    const QJsonObject body = QJsonDocument::fromJson(orvo::driftAlignmentBody(query, orvo::UnifiEnergy::High)).object();
    EXPECT_EQ(body["energyLevel"].toString(), QStringLiteral("High"));
    EXPECT_EQ(body["bins"].toArray().size(), 2000);
    EXPECT_DOUBLE_EQ(body["mzs"].toArray()[1].toDouble(), 100.2);
}

TEST(DriftAlignment, AnswersThatCannotBeUsedLeaveTheTablesAlone)
{
    orvo::DriftAlignmentQuery query;
    query.bins = {0, 1};
    query.mzs = {100.0, 200.0};
    // The tables already hold one bin's data, so any change made before a failure would show.
    const DriftTimeTables before{{{1.0, 2.0}}};
    const struct {
        const char* body;
        // In the size message the answer's value count comes first (3, or 0 when the key is
        // missing), beside the bin and m/z counts.
        QString problem;
    } cases[] = {
        {"[1, 2]", "the answer is not a JSON object"},
        {"{\"value\": [1, 2], \"value\": [3, 4]}", "the key \"value\" appears twice in one object"},
        {"{\"value\": [1, 2", "invalid termination by number"},
        {"{\"value\": [1, 2, 3]}", "bad array size: 3 vs 2 vs 2"},
        {"{\"values\": [1, 2]}", "bad array size: 0 vs 2 vs 2"},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps one case's changes from hiding another's.
        DriftTimeTables tables = before;
        EXPECT_EQ(orvo::readDriftTimes(c.body, query, 2, tables), c.problem) << c.body;
        EXPECT_EQ(tables, before) << c.body;
    }
}

TEST(DriftAlignment, TablesBecomeMobilityChunks)
{
    orvo::DriftAlignmentQuery query;
    // Bin 1 gets no query points and bin 2 only two. The bin count of 3 still makes three tables.
    query.bins = {0, 0, 0, 2, 2};
    query.mzs = {100.0, 150.0, 200.0, 100.0, 200.0};
    DriftTimeTables tables;
    ASSERT_EQ(orvo::readDriftTimes("{\"value\": [1.5, 1.4, 1.2, 3.0, 3.5]}", query, 3, tables), QString());
    ASSERT_EQ(tables.size(), 3u);
    // Each answer is keyed by the m/z in the same position of the query, so the first three
    // answers go to bin 0 at 100, 150 and 200.
    EXPECT_EQ(tables[0], (std::map<double, double>{{100.0, 1.5}, {150.0, 1.4}, {200.0, 1.2}}));
    EXPECT_TRUE(tables[1].empty());

    nolda::ScanGroup group;
    // The chunk already in the group is not among the results, so the drift chunks take its place.
    group.addChunk(nolda::ScanGroupChunk(9, nolda::ChunkType::MZ, 0, 1));
    orvo::applyDriftTables(tables, group);
    // Bin 1 has no table and gives no chunk; a chunk spans the drift times at its lowest and highest m/z.
    ASSERT_EQ(group.chunks().size(), 2u);
    // Chunk ids follow the bins as bin + 1: bin 0 gives id 1 and bin 2 gives id 3.
    EXPECT_EQ(group.chunks()[0].id(), 1);
    EXPECT_EQ(group.chunks()[0].type(), nolda::ChunkType::IM);
    EXPECT_EQ(group.chunks()[0].min(), 1.2);
    EXPECT_EQ(group.chunks()[0].max(), 1.5);
    EXPECT_EQ(group.chunks()[1].id(), 3);
    EXPECT_EQ(group.chunks()[1].min(), 3.0);
    EXPECT_EQ(group.chunks()[1].max(), 3.5);
    EXPECT_EQ(group.chunkMzs().size(), 2u);
    // The group keeps each chunk's table under the chunk's id.
    EXPECT_EQ(group.chunkMzs().at(3), tables[2]);
}

}  // namespace
