/*
 * Turns a JSON description of DIA window groups and frames into TdfWriter calls. Window groups are
 * written first. Then each frame is checked field by field through Fields, its peaks are gathered
 * from "peaks" (m/z) and "tof_peaks" (TOF index) into one reused vector, sorted, and packed into
 * one reused FramePeaks before addFrame. The frame id that addFrame returns links the PASEF
 * precursor windows, DIA frame entry or MS/MS info that the frame's type calls for. Missing keys
 * take defaults, several derived from the entry's position; wrong values throw std::runtime_error
 * with a path such as "src: frames[3].peaks[0]".
 */
#include "tools/tdf_generator/explicit_frames.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace tdfgen {

namespace {

// Reads typed values out of one JSON object; every error names where the object came from.
class Fields {
public:
    // toObject gives an empty object for a non-object, so the members are set first and the check
    // below then throws.
    Fields(const QJsonValue& value, QString where) : object_(value.toObject()), where_(std::move(where))
    {
        if (!value.isObject())
            fail("must be an object");
    }

    // `what` either continues the path (".key …") or is a sentence about the object itself.
    [[noreturn]] void fail(const QString& what) const
    {
        // With where_ "f.json: frames[2]", ".time must be a number" becomes "f.json:
        // frames[2].time must be a number", while a sentence is joined with a space.
        throw std::runtime_error((where_ + (what.startsWith('.') ? "" : " ") + what).toStdString());
    }

    bool has(const char* key) const { return object_.contains(key); }
    QJsonValue value(const char* key) const { return object_.value(key); }
    const QString& where() const { return where_; }

    double number(const char* key, double fallback) const
    {
        // Only an absent key takes the fallback; a key present with null or a string throws.
        if (!has(key))
            return fallback;
        if (!object_.value(key).isDouble())
            fail(QString(".") + key + " must be a number");
        return object_.value(key).toDouble();
    }

    int64_t whole(const char* key, int64_t fallback) const
    {
        const double value = number(key, double(fallback));
        // The fallback passes through the same check. For example, 2.5, -1 and 2^32 are rejected,
        // and the accepted range fits in 32 bits.
        if (value != std::floor(value) || value < 0.0 || value > 4294967295.0)
            fail(QString(".") + key + " must be a whole number from 0 on");
        return int64_t(value);
    }

private:
    QJsonObject object_;
    QString where_;
};

struct Peak {
    uint32_t scan;
    uint32_t tof;
    uint32_t intensity;
    // Peaks are ordered by scan, then TOF, and intensity is ignored. Under stable_sort, peaks with
    // equal keys therefore keep their input order: "peaks" entries before "tof_peaks".
    bool operator<(const Peak& other) const { return std::tie(scan, tof) < std::tie(other.scan, other.tof); }
};

void readPeaks(const Fields& frame, const char* key, bool inMz, uint32_t scans, const TdfWriter& writer,
               std::vector<Peak>& peaks)
{
    if (!frame.has(key))
        return;
    if (!frame.value(key).isArray())
        frame.fail(QString(".") + key + " must be an array");
    const QJsonArray list = frame.value(key).toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString where = QString(".%1[%2]").arg(key).arg(i);
        const QJsonArray triple = list[i].toArray();
        // A non-array entry turns into an empty array, so it fails the size check with the same
        // message.
        if (triple.size() != 3 || !triple[0].isDouble() || !triple[1].isDouble() || !triple[2].isDouble())
            frame.fail(where + " must be [scan, " + (inMz ? "mz" : "tof") + ", intensity]");
        const double scan = triple[0].toDouble();
        const double position = triple[1].toDouble();
        const double intensity = triple[2].toDouble();
        // The scan must be a whole number below the frame's scan count; with 20 scans, 0 to 19 are
        // accepted.
        if (scan != std::floor(scan) || scan < 0 || scan >= scans)
            frame.fail(where + ": scan " + QString::number(scan) + " is not one of the frame's " +
                       QString::number(scans) + " scans");
        if (intensity != std::floor(intensity) || intensity < 0 || intensity > 4294967295.0)
            frame.fail(where + ": intensity " + QString::number(intensity) + " is not a 32-bit count");
        uint32_t tof;
        if (inMz) {
            // Zero and negative m/z are rejected before the writer converts the value to a TOF
            // index.
            if (!(position > 0.0))
                frame.fail(where + ": m/z " + QString::number(position) + " is not positive");
            tof = writer.tofIndexForMz(position);
        } else {
            // The cap is one below the 32-bit maximum, so index + 1, the first delta that
            // encodeFrameBlock writes, still fits in 32 bits.
            if (position != std::floor(position) || position < 0 || position > 4294967294.0)
                frame.fail(where + ": TOF index " + QString::number(position) + " is not a 32-bit index");
            tof = uint32_t(position);
        }
        peaks.push_back(Peak{uint32_t(scan), tof, uint32_t(intensity)});
    }
}

void writeWindowGroups(const QJsonArray& groups, const QString& source, TdfWriter& writer)
{
    for (int g = 0; g < groups.size(); ++g) {
        const Fields group(groups[g], QString("%1: dia_window_groups[%2]").arg(source).arg(g));
        // The id defaults to the 1-based position, so the third group gets 3. A missing "windows"
        // key reads as an empty array, giving a group with no windows.
        const int64_t id = group.whole("id", g + 1);
        std::vector<DiaWindow> windows;
        const QJsonArray list = group.value("windows").toArray();
        for (int w = 0; w < list.size(); ++w) {
            const Fields entry(list[w], group.where() + QString(".windows[%1]").arg(w));
            DiaWindow window;
            window.scanNumBegin = uint32_t(entry.whole("scan_begin", 0));
            window.scanNumEnd = uint32_t(entry.whole("scan_end", 0));
            window.isolationMz = entry.number("mz", 0.0);
            // Width and energy default to the values DiaWindow starts with.
            window.isolationWidth = entry.number("width", window.isolationWidth);
            window.collisionEnergy = entry.number("collision_energy", window.collisionEnergy);
            windows.push_back(window);
        }
        writer.addDiaWindowGroup(id, windows);
    }
}

int defaultScanMode(MsMsType type)
{
    // A type matching no case, including MS1, falls through to 0.
    switch (type) {
        case MsMsType::PASEF:
            return 8;
        case MsMsType::DiaPASEF:
            return 9;
        case MsMsType::MSMS:
            return 2;
        case MsMsType::MS1:
            break;
    }
    return 0;
}

}  // namespace

SyntheticRunSummary writeExplicitFrames(const QJsonArray& diaWindowGroups, const QJsonArray& frames,
                                        uint32_t defaultScans, const QString& source, TdfWriter& writer)
{
    SyntheticRunSummary summary;
    writeWindowGroups(diaWindowGroups, source, writer);
    std::vector<Peak> peaks;
    FramePeaks framePeaks;
    for (int f = 0; f < frames.size(); ++f) {
        const Fields frame(frames[f], QString("%1: frames[%2]").arg(source).arg(f));
        FrameInfo info;
        // The number is cast to MsMsType unchecked. A value matching no case below is still
        // written as a frame but adds to no per-type count.
        info.msmsType = static_cast<MsMsType>(frame.whole("msms_type", 0));
        // The time defaults to 60.0 + 0.1 × position, for example 60.5 for frames[5].
        info.time = frame.number("time", 60.0 + 0.1 * f);
        info.scanMode = int(frame.whole("scan_mode", defaultScanMode(info.msmsType)));
        info.accumulationTime = frame.number("accumulation_time", info.accumulationTime);
        // toString returns "+" when the key is missing or not a string.
        const QString polarity = frame.value("polarity").toString("+");
        if (polarity != "+" && polarity != "-")
            frame.fail(".polarity must be \"+\" or \"-\"");
        info.polarity = polarity.at(0).toLatin1();
        // A no_data value that is not a boolean counts as false, so the frame's data is stored.
        info.storeData = !frame.value("no_data").toBool(false);
        const uint32_t scans = uint32_t(frame.whole("scans", defaultScans));

        // Both buffers are reused across frames and must be emptied here, or one frame's peaks
        // would carry into the next.
        peaks.clear();
        readPeaks(frame, "peaks", true, scans, writer, peaks);
        readPeaks(frame, "tof_peaks", false, scans, writer, peaks);
        // The sort is required: addPeak rejects a scan earlier than the last one, and
        // encodeFrameBlock rejects descending TOF indices within a scan.
        std::stable_sort(peaks.begin(), peaks.end());
        framePeaks.reset(scans);
        for (const Peak& peak : peaks)
            framePeaks.addPeak(peak.scan, peak.tof, peak.intensity);
        // This id ties the precursor windows, DIA entry or MS/MS info below to the frame.
        const int64_t id = writer.addFrame(info, framePeaks);
        ++summary.frames;
        summary.peaks += peaks.size();

        switch (info.msmsType) {
            case MsMsType::MS1:
                ++summary.ms1Frames;
                break;
            case MsMsType::PASEF: {
                ++summary.pasefFrames;
                const QJsonArray precursors = frame.value("precursors").toArray();
                for (int p = 0; p < precursors.size(); ++p) {
                    const Fields entry(precursors[p], frame.where() + QString(".precursors[%1]").arg(p));
                    Precursor precursor;
                    // The default id counts precursors across the whole run, not per frame, so
                    // three precursors over two frames get 1, 2 and 3.
                    precursor.id = entry.whole("id", int64_t(summary.precursors) + 1);
                    precursor.largestPeakMz = entry.number("mz", 0.0);
                    // The average and monoisotopic m/z default to "mz", and isolation_mz below
                    // defaults to the average.
                    precursor.averageMz = entry.number("average_mz", precursor.largestPeakMz);
                    precursor.monoisotopicMz = entry.number("monoisotopic_mz", precursor.largestPeakMz);
                    precursor.charge = int(entry.whole("charge", 1));
                    precursor.scanNumber = entry.number("scan_number", 0.0);
                    precursor.intensity = entry.number("intensity", 100.0);
                    precursor.parent = entry.whole("parent", 0);
                    writer.addPrecursor(precursor);
                    ++summary.precursors;
                    PasefWindow window;
                    window.frame = id;
                    window.scanNumBegin = uint32_t(entry.whole("scan_begin", 0));
                    // scan_end defaults to one past scan_begin, for example 3 to 4.
                    window.scanNumEnd = uint32_t(entry.whole("scan_end", window.scanNumBegin + 1));
                    window.isolationMz = entry.number("isolation_mz", precursor.averageMz);
                    window.isolationWidth = entry.number("isolation_width", window.isolationWidth);
                    window.collisionEnergy = entry.number("collision_energy", window.collisionEnergy);
                    window.precursor = precursor.id;
                    writer.addPasefWindow(window);
                }
                break;
            }
            case MsMsType::DiaPASEF:
                ++summary.diaFrames;
                // A DIA frame is linked to a window group only when one is named; the fallback of
                // 0 is never used because has was checked.
                if (frame.has("window_group"))
                    writer.addDiaFrame(id, frame.whole("window_group", 0));
                break;
            case MsMsType::MSMS:
                // MS/MS info is optional, and a type-2 frame without it gets no such entry.
                if (frame.has("msms_info")) {
                    const Fields entry(frame.value("msms_info"), frame.where() + ".msms_info");
                    FrameMsMsInfo msms;
                    msms.frame = id;
                    msms.parent = entry.whole("parent", 0);
                    msms.triggerMass = entry.number("trigger_mass", 0.0);
                    msms.isolationWidth = entry.number("isolation_width", msms.isolationWidth);
                    msms.precursorCharge = int(entry.whole("charge", 1));
                    msms.collisionEnergy = entry.number("collision_energy", msms.collisionEnergy);
                    writer.addFrameMsMsInfo(msms);
                }
                break;
        }
    }
    return summary;
}

}  // namespace tdfgen
