/*
 * Builds a DocumentSummary through a single-use Summarizer that reads acquisitions, then scan
 * groups, chunks, scans, points, MS/MS scans, UV and the radio and fluorescence traces, each step
 * as aggregate SQL queries. Two maps from row ids to vector positions attach each result row to
 * its acquisition or scan group. Rows whose owner was not read before are skipped, so groups must
 * be read after acquisitions, and chunk and scan counts after groups. The UV and trace steps do
 * nothing when one of their tables is missing.
 */
#include "tools/doc/document_summary.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace doctool {

void ValueRange::include(double value)
{
    low = std::min(low, value);
    high = std::max(high, value);
}

int64_t AcquisitionSummary::scanCount() const
{
    int64_t total = 0;
    for (const auto& level : scansByLevel)
        total += level.second;
    return total;
}

namespace {

// The first call sets the range to (low, high), and later calls widen it: (1, 5) then (0.5, 3)
// gives (0.5, 5).
void includeIn(std::optional<ValueRange>& range, double low, double high)
{
    if (!range)
        range = ValueRange{low, high};
    range->include(low);
    range->include(high);
}

// Fills the summary table by table; every query aggregates in SQLite, so the cost is one pass over
// each table whatever the document's indexes.
class Summarizer {
public:
    explicit Summarizer(LcmsDocument& document) : document_(document), db_(document.connection()) {}

    DocumentSummary run()
    {
        summary_.path = document_.path();
        summary_.formatVersion = document_.formatVersion();
        readAcquisitions();
        readScanGroups();
        readChunks();
        readScans();
        readPoints();
        readMsmsScans();
        readUv();
        readTraces("radio_acquisitions", "radio_chromatograms", "radio_acquisition_id", "radio_chromatogram_data",
                   "radio_chromatogram_id", &AcquisitionSummary::radio);
        readTraces("fluo_acquisitions", "fluo_chromatograms", "fluo_acquisition_id", "fluo_chromatogram_data",
                   "fluo_chromatogram_id", &AcquisitionSummary::fluorescence);
        // The summary is moved out, so a Summarizer runs once.
        return std::move(summary_);
    }

private:
    // The acquisition a row belongs to, or null for a row whose acquisition is not in the document.
    AcquisitionSummary* acquisition(int64_t id)
    {
        const auto found = acquisitionIndex_.find(id);
        // The acquisitions vector stops growing after readAcquisitions, so the pointers returned
        // to the later steps stay valid.
        return found == acquisitionIndex_.end() ? nullptr : &summary_.acquisitions[found->second];
    }
    ScanGroupSummary* scanGroup(int64_t id)
    {
        const auto found = groupIndex_.find(id);
        if (found == groupIndex_.end())
            return nullptr;
        return &summary_.acquisitions[found->second.first].scanGroups[found->second.second];
    }

    void readAcquisitions()
    {
        SqliteQuery query(db_, "SELECT id, name, device, mode, solution FROM acquisitions ORDER BY id");
        while (query.step()) {
            AcquisitionSummary acquisition;
            acquisition.id = query.integer(0);
            acquisition.name = query.text(1);
            acquisition.device = query.text(2);
            acquisition.mode = query.text(3);
            acquisition.solution = query.text(4);
            acquisitionIndex_[acquisition.id] = summary_.acquisitions.size();
            summary_.acquisitions.push_back(std::move(acquisition));
        }
    }

    void readScanGroups()
    {
        // The LEFT JOIN keeps groups with no type row. GROUP BY g.id keeps one row per group even
        // when several type rows exist, and SQLite then takes type and energy from one of them.
        SqliteQuery query(db_,
                          "SELECT g.id, g.scan_group_index, g.acquisition_id, t.type, t.energy FROM scan_groups g "
                          "LEFT JOIN scan_group_types t ON t.scan_group_id = g.id "
                          "GROUP BY g.id ORDER BY g.acquisition_id, g.scan_group_index, g.id");
        while (query.step()) {
            const auto acquisitionId = query.integer(2);
            AcquisitionSummary* owner = acquisition(acquisitionId);
            if (!owner)
                continue;
            ScanGroupSummary group;
            group.id = query.integer(0);
            group.index = query.integer(1);
            group.type = query.text(3);
            group.energy = query.real(4);
            // The acquisition id is in the map, since its owner was found.
            groupIndex_[group.id] = {acquisitionIndex_[acquisitionId], owner->scanGroups.size()};
            owner->scanGroups.push_back(std::move(group));
        }
    }

    void readChunks()
    {
        SqliteQuery counts(db_, "SELECT scan_group_id, count(*) FROM scan_group_chunks GROUP BY scan_group_id");
        while (counts.step())
            if (ScanGroupSummary* group = scanGroup(counts.integer(0)))
                group->chunks = counts.integer(1);

        // Only IM chunks give mobility; they are already counted in chunks above.
        SqliteQuery chunks(db_, "SELECT scan_group_id, type, min, max FROM scan_group_chunks WHERE type = 'IM'");
        while (chunks.step()) {
            ScanGroupSummary* group = scanGroup(chunks.integer(0));
            if (!group)
                continue;
            // at() cannot miss here, since scanGroup just found the group.
            const MobilityKind kind = mobilityKindOf(acquisitionOfGroup(chunks.integer(0)).device);
            const auto value = chunkMobility(kind, chunks.text(1), chunks.real(2), chunks.real(3));
            // A chunk with no mobility value adds nothing to the range or its count.
            if (!value)
                continue;
            // The first value seeds both ends of the range, and its count starts at 0 and is
            // raised on the next line.
            if (!group->mobility)
                group->mobility = MobilityRange{kind, 0, ValueRange{*value, *value}};
            group->mobility->chunks += 1;
            group->mobility->values.include(*value);
        }
    }

    AcquisitionSummary& acquisitionOfGroup(int64_t groupId)
    {
        return summary_.acquisitions[groupIndex_.at(groupId).first];
    }

    void readScans()
    {
        SqliteQuery perGroup(db_, "SELECT scan_group_id, count(*) FROM scans GROUP BY scan_group_id");
        while (perGroup.step())
            if (ScanGroupSummary* group = scanGroup(perGroup.integer(0)))
                group->scans = perGroup.integer(1);

        // One row per acquisition and MS level. The per-level count adds up, and the per-level
        // time ranges are merged into one retention-time range.
        SqliteQuery perLevel(db_,
                             "SELECT g.acquisition_id, s.mass_spec_pos, count(*), min(s.time), max(s.time) "
                             "FROM scans s JOIN scan_groups g ON g.id = s.scan_group_id GROUP BY 1, 2");
        while (perLevel.step()) {
            AcquisitionSummary* owner = acquisition(perLevel.integer(0));
            if (!owner)
                continue;
            owner->scansByLevel[perLevel.integer(1)] += perLevel.integer(2);
            includeIn(owner->retentionTime, perLevel.real(3), perLevel.real(4));
        }
    }

    void readPoints()
    {
        // One row per acquisition: all its ms_specdata points and their m/z range.
        SqliteQuery query(db_,
                          "SELECT g.acquisition_id, count(*), min(d.mz), max(d.mz) FROM ms_specdata d "
                          "JOIN scans s ON s.id = d.scan_id JOIN scan_groups g ON g.id = s.scan_group_id GROUP BY 1");
        while (query.step()) {
            AcquisitionSummary* owner = acquisition(query.integer(0));
            if (!owner)
                continue;
            owner->points = query.integer(1);
            includeIn(owner->mz, query.real(2), query.real(3));
        }
    }

    // A parent counts when its scan is in the document; 0 and ids of missing scans are "no parent".
    void readMsmsScans()
    {
        // count(p.id) counts only rows whose parent joined, and the rest have no parent. For
        // example, 5 MS/MS rows with parents 12, 12, 40, 0 and 999, where scans 12 and 40 exist
        // and 999 does not, give 3 and 2.
        SqliteQuery query(db_,
                          "SELECT g.acquisition_id, count(p.id), count(*) - count(p.id) FROM msms_scandata m "
                          "JOIN scans c ON c.id = m.scan_id JOIN scan_groups g ON g.id = c.scan_group_id "
                          "LEFT JOIN scans p ON p.id = m.parent_scan_id AND m.parent_scan_id != 0 GROUP BY 1");
        while (query.step()) {
            if (AcquisitionSummary* owner = acquisition(query.integer(0))) {
                owner->msmsWithParent = query.integer(1);
                owner->msmsWithoutParent = query.integer(2);
            }
        }
    }

    void readUv()
    {
        // When any UV table is missing, the UV counts keep their initial values.
        if (!document_.hasTable("uv_scan_groups") || !document_.hasTable("uv_scans") ||
            !document_.hasTable("uv_specdata"))
            return;
        SqliteQuery channels(db_, "SELECT acquisition_id, count(*) FROM uv_scan_groups GROUP BY 1");
        while (channels.step())
            if (AcquisitionSummary* owner = acquisition(channels.integer(0)))
                owner->uv.channels = channels.integer(1);
        SqliteQuery scans(db_,
                          "SELECT g.acquisition_id, count(*) FROM uv_scans s "
                          "JOIN uv_scan_groups g ON g.id = s.uv_scan_group_id GROUP BY 1");
        while (scans.step())
            if (AcquisitionSummary* owner = acquisition(scans.integer(0)))
                owner->uv.scans = scans.integer(1);
        SqliteQuery points(
            db_,
            "SELECT g.acquisition_id, count(*) FROM uv_specdata d JOIN uv_scans s ON s.id = d.uv_scan_id "
            "JOIN uv_scan_groups g ON g.id = s.uv_scan_group_id GROUP BY 1");
        while (points.step())
            if (AcquisitionSummary* owner = acquisition(points.integer(0)))
                owner->uv.points = points.integer(1);
    }

    void readTraces(const std::string& detectors, const std::string& traces, const std::string& detectorColumn,
                    const std::string& data, const std::string& traceColumn,
                    std::vector<DetectorSummary> AcquisitionSummary::*into)
    {
        if (!document_.hasTable(detectors) || !document_.hasTable(traces) || !document_.hasTable(data))
            return;
        // Points are counted per trace in one pass before the detectors are walked.
        std::unordered_map<int64_t, int64_t> pointsPerTrace;
        SqliteQuery points(db_, "SELECT " + traceColumn + ", count(*) FROM " + data + " GROUP BY 1");
        while (points.step())
            pointsPerTrace[points.integer(0)] = points.integer(1);

        // The LEFT JOIN keeps detectors without traces. The ORDER BY keeps each detector's rows
        // together, so a new detector begins where a.id changes.
        SqliteQuery query(db_, "SELECT a.id, a.acquisition_id, a.name, t.id, t.name FROM " + detectors +
                                   " a LEFT JOIN " + traces + " t ON t." + detectorColumn +
                                   " = a.id ORDER BY a.id, t.id");
        // -1 makes the first row open a detector.
        int64_t lastDetector = -1;
        while (query.step()) {
            AcquisitionSummary* owner = acquisition(query.integer(1));
            if (!owner)
                continue;
            auto& list = owner->*into;
            if (query.integer(0) != lastDetector) {
                lastDetector = query.integer(0);
                list.push_back(DetectorSummary{query.text(2), {}});
            }
            // A null trace id is a detector's row with no trace, which leaves its trace list
            // empty.
            if (!query.isNull(3))
                list.back().traces.push_back(TraceSummary{query.text(4), pointsPerTrace[query.integer(3)]});
        }
    }

    LcmsDocument& document_;
    SqliteConnection& db_;
    DocumentSummary summary_;
    std::unordered_map<int64_t, size_t> acquisitionIndex_;
    std::unordered_map<int64_t, std::pair<size_t, size_t>> groupIndex_;  // -> (acquisition, group) positions
};

}  // namespace

DocumentSummary summarizeDocument(LcmsDocument& document)
{
    return Summarizer(document).run();
}

}  // namespace doctool
