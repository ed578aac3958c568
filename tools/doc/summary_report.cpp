/*
 * Renders a DocumentSummary in two forms. summaryText builds a header line and then an indented
 * block of label/value lines for each acquisition; summaryJson walks the same fields through one
 * JsonWriter. The text helpers in the anonymous namespace return strings that the caller joins
 * together. The JSON helpers append to the shared writer, so each must be called where the writer
 * expects a value: right after key, or inside an array.
 */
#include "tools/doc/summary_report.h"

#include "tools/doc/json_writer.h"

#include <cstdio>

namespace doctool {

namespace {

// snprintf truncates at 63 characters, and the pattern must consume exactly one double; for
// example, format("%.4f", 512.3) gives "512.3000".
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string orNone(const std::string& text, const char* none = "(unknown)")
{
    // Empty text becomes the placeholder, "(unknown)" unless the caller passes another, such as
    // "(no name)" or "(none)".
    return text.empty() ? none : text;
}

std::string plural(int64_t count, const std::string& word)
{
    // For example, plural(1, "scan") gives "1 scan" and plural(0, "scan") gives "0 scans".
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::string rangeText(const std::optional<ValueRange>& range, const char* pattern, const char* unit)
{
    if (!range)
        return "none";
    // The unit follows the high value with no space, so callers include any space themselves: "
    // min" gives "1.0000 to 2.5000 min".
    return format(pattern, range->low) + " to " + format(pattern, range->high) + unit;
}

std::string levelsText(const AcquisitionSummary& acquisition)
{
    // With scanCount() 30 and levels 1→10 and 2→20, the result is "30 (MS1: 10, MS2: 20)". With no
    // levels it is just "30".
    std::string text = std::to_string(acquisition.scanCount());
    std::string levels;
    for (const auto& level : acquisition.scansByLevel)
        levels += (levels.empty() ? "" : ", ") + std::string("MS") + std::to_string(level.first) + ": " +
                  std::to_string(level.second);
    return levels.empty() ? text : text + " (" + levels + ")";
}

std::string groupText(const ScanGroupSummary& group)
{
    std::string text = "group " + std::to_string(group.index) + " (id " + std::to_string(group.id) +
                       "): " + orNone(group.type) + ", energy " + format("%.2f", group.energy) + ", " +
                       plural(group.scans, "scan");
    // The chunk count appears only when positive, and the mobility part only when a mobility range
    // is present.
    if (group.chunks > 0)
        text += ", " + plural(group.chunks, "chunk");
    if (group.mobility) {
        const MobilityRange& mobility = *group.mobility;
        text += "; mobility in " + plural(mobility.chunks, "chunk") + ", " + mobilityQuantityText(mobility.kind) + " " +
                format("%.4f", mobility.values.low) + " to " + format("%.4f", mobility.values.high) + " " +
                mobilityUnitText(mobility.kind);
    }
    return text;
}

std::string detectorsText(const std::vector<DetectorSummary>& detectors)
{
    if (detectors.empty())
        return "none";
    std::string text;
    for (const DetectorSummary& detector : detectors) {
        // Detectors are separated by "; ", each with its traces in parentheses, as in "A": 2
        // traces ("x" 100 points, "y" 1 point).
        text += (text.empty() ? "" : "; ") + ("\"" + detector.name + "\": " + plural(detector.traces.size(), "trace"));
        std::string traces;
        for (const TraceSummary& trace : detector.traces)
            traces += (traces.empty() ? "" : ", ") + ("\"" + trace.name + "\" " + plural(trace.points, "point"));
        if (!traces.empty())
            text += " (" + traces + ")";
    }
    return text;
}

void addLine(std::string& text, const std::string& label, const std::string& value)
{
    text += "  " + label + ":";
    // Labels shorter than 16 characters are padded so that every value starts at the same column.
    // For example, "  mode:" (7 characters) gets 12 spaces and "  retention time:" (17) gets 2,
    // both reaching 19. A longer label gets a single space.
    text.append(label.size() < 16 ? 16 - label.size() : 1, ' ');
    text += value + "\n";
}

void writeRange(JsonWriter& json, const char* name, const std::optional<ValueRange>& range)
{
    json.key(name);
    if (!range) {
        // An absent range is still written as a key with a null value, so consumers see the same
        // keys every time.
        json.null();
        return;
    }
    json.beginObject().key("min").value(range->low).key("max").value(range->high).endObject();
}

void writeDetectors(JsonWriter& json, const char* name, const std::vector<DetectorSummary>& detectors)
{
    json.key(name).beginArray();
    for (const DetectorSummary& detector : detectors) {
        json.beginObject().key("name").value(detector.name).key("traces").beginArray();
        for (const TraceSummary& trace : detector.traces)
            json.beginObject().key("name").value(trace.name).key("points").value(trace.points).endObject();
        json.endArray().endObject();
    }
    json.endArray();
}

void writeGroup(JsonWriter& json, const ScanGroupSummary& group)
{
    json.beginObject();
    // Every key is written even when its value is empty, and mobility becomes null when the group
    // has none.
    json.key("id").value(group.id).key("index").value(group.index).key("type").value(group.type);
    json.key("energy").value(group.energy).key("scans").value(group.scans).key("chunks").value(group.chunks);
    json.key("mobility");
    if (group.mobility) {
        const MobilityRange& mobility = *group.mobility;
        json.beginObject()
            .key("quantity")
            .value(mobilityQuantityText(mobility.kind))
            .key("unit")
            .value(mobilityUnitText(mobility.kind))
            .key("chunks")
            .value(mobility.chunks)
            .key("min")
            .value(mobility.values.low)
            .key("max")
            .value(mobility.values.high)
            .endObject();
    } else {
        json.null();
    }
    json.endObject();
}

void writeAcquisition(JsonWriter& json, const AcquisitionSummary& acquisition)
{
    json.beginObject();
    json.key("id").value(acquisition.id).key("name").value(acquisition.name);
    json.key("device").value(acquisition.device).key("mode").value(acquisition.mode);
    json.key("solution").value(acquisition.solution);
    json.key("scan_groups").beginArray();
    for (const ScanGroupSummary& group : acquisition.scanGroups)
        writeGroup(json, group);
    json.endArray();
    json.key("scans").beginObject().key("total").value(acquisition.scanCount()).key("by_ms_level").beginObject();
    for (const auto& level : acquisition.scansByLevel)
        json.key(std::to_string(level.first)).value(level.second);
    json.endObject().endObject();
    writeRange(json, "retention_time_minutes", acquisition.retentionTime);
    writeRange(json, "mz", acquisition.mz);
    json.key("points").value(acquisition.points);
    json.key("msms_scans").beginObject();
    json.key("with_parent")
        .value(acquisition.msmsWithParent)
        .key("without_parent")
        .value(acquisition.msmsWithoutParent);
    json.endObject();
    // The UV object is written even with zero channels, unlike the text form, which prints "none".
    json.key("uv").beginObject().key("channels").value(acquisition.uv.channels);
    json.key("scans").value(acquisition.uv.scans).key("points").value(acquisition.uv.points).endObject();
    writeDetectors(json, "radio", acquisition.radio);
    writeDetectors(json, "fluorescence", acquisition.fluorescence);
    json.endObject();
}

}  // namespace

std::string summaryText(const DocumentSummary& summary)
{
    // For example: "LC/MS document a.db (format 3), 2 acquisitions".
    std::string text = "LC/MS document " + summary.path + " (format " + summary.formatVersion + "), " +
                       plural(summary.acquisitions.size(), "acquisition") + "\n";
    for (const AcquisitionSummary& acquisition : summary.acquisitions) {
        // The leading newline puts a blank line between the header and each acquisition block.
        text += "\nAcquisition " + std::to_string(acquisition.id) + ": " + orNone(acquisition.name, "(no name)") + "\n";
        addLine(text, "device", orNone(acquisition.device));
        addLine(text, "mode", orNone(acquisition.mode));
        addLine(text, "solution", orNone(acquisition.solution, "(none)"));
        addLine(text, "scan groups", std::to_string(acquisition.scanGroups.size()));
        for (const ScanGroupSummary& group : acquisition.scanGroups)
            text += "    " + groupText(group) + "\n";
        addLine(text, "scans", levelsText(acquisition));
        addLine(text, "retention time", rangeText(acquisition.retentionTime, "%.4f", " min"));
        addLine(text, "m/z", rangeText(acquisition.mz, "%.4f", ""));
        addLine(text, "points", std::to_string(acquisition.points));
        addLine(text, "MS/MS scans",
                std::to_string(acquisition.msmsWithParent) + " with a parent, " +
                    std::to_string(acquisition.msmsWithoutParent) + " without");
        const UvSummary& uv = acquisition.uv;
        addLine(text, "UV",
                uv.channels == 0 ? "none"
                                 : plural(uv.channels, "channel") + ", " + plural(uv.scans, "scan") + ", " +
                                       plural(uv.points, "point"));
        addLine(text, "radio", detectorsText(acquisition.radio));
        addLine(text, "fluorescence", detectorsText(acquisition.fluorescence));
    }
    return text;
}

std::string summaryJson(const DocumentSummary& summary)
{
    JsonWriter json;
    json.beginObject().key("file").value(summary.path).key("format_version").value(summary.formatVersion);
    json.key("acquisitions").beginArray();
    for (const AcquisitionSummary& acquisition : summary.acquisitions)
        writeAcquisition(json, acquisition);
    json.endArray().endObject();
    // Every begin call above is matched by an end call before the finished text is taken.
    return json.text();
}

}  // namespace doctool
