/*
 * Reads one acquisition of an SQLite LC/MS document as scans in run order, together with the
 * points of each scan. The constructor first chooses the acquisition, then counts its scans, notes
 * for each scan the range of ms_specdata row ids its points occupy, and prepares the scan and
 * point queries. next() steps the scan query, skipping repeated rows of one scan. readPoints()
 * finds the scan's range by binary search and runs the point query within it.
 */
#include "tools/doc/spectrum_source.h"

#include <algorithm>

namespace doctool {

// first and last bound the row ids of one scan's points, a span that may include rows of other
// scans; count is the number of its own rows, used to reserve.
struct SpectrumSource::RowRange {
    int64_t scanId;
    int64_t first;
    int64_t last;
    int64_t count;
};

void SpectrumPoints::clear()
{
    mz.clear();
    intensity.clear();
}

namespace {

// Ids 1, 2 and 5 give "1, 2, 5", for error messages.
std::string idList(const std::vector<int64_t>& ids)
{
    std::string text;
    for (int64_t id : ids)
        text += (text.empty() ? "" : ", ") + std::to_string(id);
    return text;
}

// Documents before format 0.9 have no isolation window columns.
std::string windowColumns(LcmsDocument& document)
{
    SqliteQuery query(document.connection(),
                      "SELECT count(*) FROM pragma_table_info('msms_scandata') "
                      "WHERE name IN ('precursor_width_min', 'precursor_width_max')");
    query.step();
    // Finding both columns gives a count of 2; otherwise the list selects 0.0 twice, so the select
    // list keeps its length and next() reads columns 13 and 14 either way, which then never form a
    // window.
    return query.integer(0) == 2 ? "m.precursor_width_min, m.precursor_width_max" : "0.0, 0.0";
}

bool isWindow(double low, double high)
{
    // Zero bounds are no window, while 400 and 425 form one.
    return low > 0 && high > low;
}

}  // namespace

SpectrumSource::SpectrumSource(LcmsDocument& document, int64_t acquisitionId) : document_(document)
{
    // Chosen first, because the mobility kind, the count and the scan query all use acquisition_.
    chooseAcquisition(acquisitionId);
    mobilityKind_ = mobilityKindOf(acquisition_.device);
    SqliteQuery count(document.connection(),
                      "SELECT count(*) FROM scans s JOIN scan_groups g ON g.id = s.scan_group_id "
                      "WHERE g.acquisition_id = ?");
    count.bind(1, acquisition_.id).step();
    scanCount_ = count.integer(0);
    // Reads every point row of the document, whatever acquisition it belongs to.
    notePointRanges();

    // The chunk join is served by an automatic index when the document has none of its own.
    scans_ = std::make_unique<SqliteQuery>(
        document.connection(),
        "SELECT s.id, s.time, s.mass_spec_pos, s.polarity, c.type, c.min, c.max, m.scan_id IS NOT NULL, "
        "m.precursor_mz, pg.id IS NOT NULL, m.parent_scan_id, m.collision_energy, m.activation, " +
            windowColumns(document) +
            " FROM scans s JOIN scan_groups g ON g.id = s.scan_group_id "
            "LEFT JOIN scan_group_chunks c ON c.scan_group_id = s.scan_group_id "
            "AND c.chunk_index = s.scan_group_chunk_index "
            "LEFT JOIN msms_scandata m ON m.scan_id = s.id "
            "LEFT JOIN scans p ON p.id = m.parent_scan_id AND m.parent_scan_id != 0 "
            "LEFT JOIN scan_groups pg ON pg.id = p.scan_group_id AND pg.acquisition_id = g.acquisition_id "
            "WHERE g.acquisition_id = ? ORDER BY s.time, s.id");
    // next() reads columns by position: 0 id, 1 time, 2 level, 3 polarity, 4 to 6 chunk type and
    // bounds, 7 whether MS/MS data exists, 8 precursor m/z, 9 whether the parent scan belongs to
    // this acquisition, 10 parent id, 11 collision energy, 12 activation, 13 and 14 the window.
    scans_->bind(1, acquisition_.id);
    // The row-id bounds let the primary key limit the search, the scan_id test drops other scans'
    // rows within those bounds, and ordering by id gives the points in document order.
    points_ = std::make_unique<SqliteQuery>(
        document.connection(),
        "SELECT mz, signal FROM ms_specdata WHERE id BETWEEN ? AND ? AND scan_id = ? ORDER BY id");
}

SpectrumSource::~SpectrumSource() = default;

// Loads every acquisition so the errors can list their ids; an id of 0 is accepted only when the
// document holds exactly one acquisition.
void SpectrumSource::chooseAcquisition(int64_t acquisitionId)
{
    std::vector<AcquisitionHeader> all;
    SqliteQuery query(document_.connection(), "SELECT id, name, device FROM acquisitions ORDER BY id");
    while (query.step())
        all.push_back(AcquisitionHeader{query.integer(0), query.text(1), query.text(2)});
    std::vector<int64_t> ids;
    for (const AcquisitionHeader& header : all)
        ids.push_back(header.id);

    const std::string& path = document_.path();
    if (all.empty())
        throw ToolError(path + ": holds no acquisition");
    if (acquisitionId == 0) {
        if (all.size() > 1)
            throw ToolError(path + ": holds " + std::to_string(all.size()) + " acquisitions (ids " + idList(ids) +
                            "); choose one with --acquisition ID");
        acquisition_ = all.front();
        return;
    }
    const auto found = std::find(ids.begin(), ids.end(), acquisitionId);
    if (found == ids.end())
        throw ToolError(path + ": has no acquisition with id " + std::to_string(acquisitionId) +
                        " (its ids: " + idList(ids) + ")");
    acquisition_ = all[found - ids.begin()];
}

void SpectrumSource::notePointRanges()
{
    // With no ORDER BY the rows come in table order, and each run of consecutive rows of one scan
    // becomes a range. Scan ids 7, 7, 8, 7 give ranges 7 (2 rows), 8, and 7 (1 row); the sort and
    // merge below turn them into 7 with 3 rows spanning all its ids, followed by 8.
    SqliteQuery rows(document_.connection(), "SELECT scan_id, id FROM ms_specdata");
    while (rows.step()) {
        const int64_t scanId = rows.integer(0);
        const int64_t id = rows.integer(1);
        if (!pointRanges_.empty() && pointRanges_.back().scanId == scanId) {
            pointRanges_.back().last = id;
            pointRanges_.back().count += 1;
        } else {
            pointRanges_.push_back(RowRange{scanId, id, id, 1});
        }
    }
    // Runs of one scan that are not adjacent become one range covering all of them.
    std::stable_sort(pointRanges_.begin(), pointRanges_.end(),
                     [](const RowRange& a, const RowRange& b) { return a.scanId < b.scanId; });
    std::vector<RowRange> merged;
    for (const RowRange& range : pointRanges_) {
        if (!merged.empty() && merged.back().scanId == range.scanId) {
            merged.back().first = std::min(merged.back().first, range.first);
            merged.back().last = std::max(merged.back().last, range.last);
            merged.back().count += range.count;
        } else {
            merged.push_back(range);
        }
    }
    merged.shrink_to_fit();
    pointRanges_.swap(merged);
}

const SpectrumSource::RowRange* SpectrumSource::pointRange(int64_t scanId) const
{
    // The merge leaves pointRanges_ sorted with one entry per scan, which lower_bound needs; a
    // scan with no points gets null.
    const auto found = std::lower_bound(pointRanges_.begin(), pointRanges_.end(), scanId,
                                        [](const RowRange& range, int64_t id) { return range.scanId < id; });
    return found != pointRanges_.end() && found->scanId == scanId ? &*found : nullptr;
}

bool SpectrumSource::next(ScanRecord& scan)
{
    // A document with two chunk rows of one index would give a scan twice; it is written once.
    const int64_t previous = scan.id;
    // Rows of one scan are adjacent because the query orders by time and then id; the skip
    // compares against the id that the passed record still holds, and a fresh record starts from
    // id 0.
    do {
        if (!scans_->step())
            return false;
    } while (scans_->integer(0) == previous);

    scan.id = scans_->integer(0);
    scan.timeMinutes = scans_->real(1);
    scan.msLevel = scans_->integer(2);
    scan.polarity = scans_->text(3);
    const std::string chunkType = scans_->text(4);
    const double chunkMin = scans_->real(5);
    const double chunkMax = scans_->real(6);
    scan.mobility = chunkMobility(mobilityKind_, chunkType, chunkMin, chunkMax);
    // The record may hold a precursor from an earlier scan, so it is cleared here.
    scan.precursor.reset();
    // Column 7 is 0 when the scan has no MS/MS row, so it gets no precursor.
    if (scans_->integer(7) == 0)
        return true;

    PrecursorRecord precursor;
    precursor.mz = scans_->real(8);
    // A parent outside this acquisition, or no parent at all, becomes 0, which marks it as
    // unknown.
    precursor.parentScanId = scans_->integer(9) != 0 ? scans_->integer(10) : 0;
    precursor.collisionEnergy = scans_->real(11);
    precursor.activation = scans_->text(12);
    const double widthMin = scans_->real(13);
    const double widthMax = scans_->real(14);
    // Without a stored isolation window, an m/z chunk (a data-independent window) is the window.
    if (isWindow(widthMin, widthMax)) {
        precursor.windowLow = widthMin;
        precursor.windowHigh = widthMax;
    } else if (chunkType == "MZ" && isWindow(chunkMin, chunkMax)) {
        precursor.windowLow = chunkMin;
        precursor.windowHigh = chunkMax;
    }
    // Stored widths of 0 and 0 with an MZ chunk from 400 to 425 give a window from 400 to 425;
    // with neither, both bounds stay 0.
    scan.precursor = precursor;
    return true;
}

void SpectrumSource::readPoints(int64_t scanId, SpectrumPoints& points)
{
    points.clear();
    const RowRange* range = pointRange(scanId);
    if (!range)
        return;
    // count covers only this scan's rows, so the reserve is exact even when the row-id range spans
    // other scans.
    points.mz.reserve(range->count);
    points.intensity.reserve(range->count);
    // The prepared query is reused for every scan, so it is reset before new values are bound.
    points_->reset();
    points_->bind(1, range->first).bind(2, range->last).bind(3, scanId);
    while (points_->step()) {
        points.mz.push_back(points_->real(0));
        // Intensities are narrowed to float to match SpectrumPoints.
        points.intensity.push_back(static_cast<float>(points_->real(1)));
    }
}

}  // namespace doctool
