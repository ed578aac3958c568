/*
 * Builds the exchange with the drift-alignment server. makeDriftAlignmentQuery lays out (bin, m/z)
 * pairs, driftAlignmentBody serializes them, readDriftTimes maps the answers back onto per-bin
 * tables, and applyDriftTables turns those tables into mobility chunks of a scan group. Answers
 * are matched to the query only by position, so readDriftTimes must get the same query that was
 * sent.
 */
#include "readers/waters/protobuf/drift_alignment.h"

#include "json/strict_json_parser.h"
#include "model/enumerations.h"
#include "model/scan_group.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace orvo {

namespace {

constexpr int kMzSteps = 1000;

}  // namespace

DriftAlignmentQuery makeDriftAlignmentQuery(int binCount, double lowestMz, double highestMz)
{
    DriftAlignmentQuery query;
    // A negative bin count counts as 0 and gives an empty query. For example, 4 bins give 4000
    // entries.
    const std::size_t size = std::size_t(std::max(binCount, 0)) * kMzSteps;
    query.bins.reserve(size);
    query.mzs.reserve(size);
    // The highest m/z itself is never asked for: a range of 100 to 1100 gives a step of 1 and m/z
    // values 100 to 1099. A reversed range gives descending values.
    const double step = (highestMz - lowestMz) / kMzSteps;
    for (int bin = 0; bin < binCount; ++bin) {
        for (int j = 0; j < kMzSteps; ++j) {
            query.bins.push_back(bin);
            query.mzs.push_back(lowestMz + j * step);
        }
    }
    return query;
}

QByteArray driftAlignmentBody(const DriftAlignmentQuery& query, UnifiEnergy energy)
{
    QJsonArray bins;
    for (int bin : query.bins)
        bins.append(bin);
    QJsonArray mzs;
    for (double mz : query.mzs)
        mzs.append(mz);
    QJsonObject body;
    body.insert(QStringLiteral("energyLevel"),
                energy == UnifiEnergy::Low ? QStringLiteral("Low") : QStringLiteral("High"));
    body.insert(QStringLiteral("bins"), bins);
    body.insert(QStringLiteral("mzs"), mzs);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString readDriftTimes(const QByteArray& body, const DriftAlignmentQuery& query, int binCount, DriftTimeTables& tables)
{
    JsonParseFailure failure;
    const QJsonDocument document = parseStrictJson(body, failure);
    if (!document.isObject())
        return document.isNull() ? failure.reason : QStringLiteral("the answer is not a JSON object");
    const QJsonArray values = document.object().value(QStringLiteral("value")).toArray();
    const std::size_t size = std::size_t(values.size());
    // Each answer belongs to the query entry at the same index, so any length mismatch makes the
    // whole answer unusable.
    if (size != query.bins.size() || size != query.mzs.size())
        return QStringLiteral("bad array size: %1 vs %2 vs %3")
            .arg(values.size())
            .arg(query.bins.size())
            .arg(query.mzs.size());
    // The tables are built in a local and moved into `tables` only on success, so an early return
    // leaves the caller's tables unchanged. Entries whose bin lies outside 0 to binCount−1 are
    // skipped. A repeated m/z within a bin keeps the later answer.
    DriftTimeTables read(std::size_t(std::max(binCount, 0)));
    for (std::size_t i = 0; i < size; ++i) {
        const int bin = query.bins[i];
        if (bin >= 0 && std::size_t(bin) < read.size())
            read[std::size_t(bin)][query.mzs[i]] = values[int(i)].toDouble();
    }
    tables = std::move(read);
    return QString();
}

void applyDriftTables(const DriftTimeTables& tables, nolda::ScanGroup& group)
{
    std::vector<nolda::ScanGroupChunk> chunks;
    for (std::size_t bin = 0; bin < tables.size(); ++bin) {
        const std::map<double, double>& table = tables[bin];
        if (table.empty())
            continue;
        // Each map is ordered by m/z, so begin and rbegin are the lowest and highest m/z. The
        // drift time can rise or fall across that range, hence the min and max that follow.
        const double atLowest = table.begin()->second;
        const double atHighest = table.rbegin()->second;
        // Chunk ids are bin + 1, so bin 0 becomes chunk 1. Empty tables are skipped and leave gaps
        // in the ids.
        const uint32_t id = uint32_t(bin + 1);
        chunks.emplace_back(int32_t(id), nolda::ChunkType::IM, std::min(atLowest, atHighest),
                            std::max(atLowest, atHighest));
        group.setChunkMzs(id, table);
    }
    // setChunks runs even when every table is empty, replacing the group's chunks with none.
    group.setChunks(chunks);
}

}  // namespace orvo
