/*
 * Turns size presets, JSON files and JSON objects into one RunDescription, checking every value
 * before it is stored. applyJsonObject applies "size" first, then sends each other key through a
 * table that maps JSON names to typed setters. applyJsonFile parses a file strictly and hands its
 * top-level object to applyJsonObject. Every error reads "source: "key" what", so the user sees
 * where the bad value came from. checkRunSize then bounds the finished description before anything
 * is written.
 */
#include "tools/tdf_generator/run_description.h"

#include "json/strict_json_parser.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace tdfgen {

namespace {

// All validation errors go through here so they share one shape, e.g. 'run.json': "cycles" must be
// a whole number from 0 on.
[[noreturn]] void fail(const QString& source, const QString& key, const QString& what)
{
    throw std::runtime_error((source + ": \"" + key + "\" " + what).toStdString());
}

uint32_t count(const QJsonValue& value, const QString& source, const QString& key)
{
    // A non-number reads as -1, so it fails the range test as well as the isDouble test.
    const double number = value.toDouble(-1.0);
    // Accepts 0 up to the uint32_t maximum with no fraction. For example, 3 passes, while 3.5, -1
    // and 5e9 fail.
    if (!value.isDouble() || number < 0.0 || number > 4294967295.0 || number != std::floor(number))
        fail(source, key, "must be a whole number from 0 on");
    return static_cast<uint32_t>(number);
}

double positiveOrZero(const QJsonValue& value, const QString& source, const QString& key)
{
    // Written as !(x >= 0) so that NaN fails as well as negative numbers.
    if (!value.isDouble() || !(value.toDouble() >= 0.0))
        fail(source, key, "must be a number from 0 on");
    return value.toDouble();
}

void range(const QJsonValue& value, const QString& source, const QString& key, double& low, double& high)
{
    // toArray on a non-array gives an empty array, which fails the size test below.
    const QJsonArray pair = value.toArray();
    // For example, [100, 1700] passes, while [0, 5], [5, 5], [5] and ["a", 2] fail.
    if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble() ||
        !(pair[0].toDouble() > 0.0) || !(pair[1].toDouble() > pair[0].toDouble()))
        fail(source, key, "must be [low, high] with 0 < low < high");
    low = pair[0].toDouble();
    high = pair[1].toDouble();
}

using Setter = std::function<void(const QJsonValue&, const QString&, const QString&, RunDescription&)>;

// Built once on first use. Each entry checks its value before assigning, so a failing key leaves
// its own field unchanged. Keys of the same object that were applied earlier stay applied.
const std::map<QString, Setter>& setters()
{
    static const std::map<QString, Setter> table = {
        {"cycles", [](auto& v, auto& s, auto& k, auto& d) { d.settings.cycles = count(v, s, k); }},
        {"pasef_frames", [](auto& v, auto& s, auto& k, auto& d) { d.settings.pasefFramesPerCycle = count(v, s, k); }},
        {"precursors", [](auto& v, auto& s, auto& k, auto& d) { d.settings.precursorsPerPasefFrame = count(v, s, k); }},
        {"dia_frames", [](auto& v, auto& s, auto& k, auto& d) { d.settings.diaFramesPerCycle = count(v, s, k); }},
        {"dia_windows", [](auto& v, auto& s, auto& k, auto& d) { d.settings.diaWindowsPerFrame = count(v, s, k); }},
        {"scans", [](auto& v, auto& s, auto& k, auto& d) { d.settings.scans = count(v, s, k); }},
        {"peaks", [](auto& v, auto& s, auto& k, auto& d) { d.settings.peaksPerScan = positiveOrZero(v, s, k); }},
        {"fragment_peaks",
         [](auto& v, auto& s, auto& k, auto& d) { d.settings.fragmentPeaksPerScan = positiveOrZero(v, s, k); }},
        {"seed", [](auto& v, auto& s, auto& k, auto& d) { d.settings.seed = count(v, s, k); }},
        {"start_seconds",
         [](auto& v, auto& s, auto& k, auto& d) { d.settings.startSeconds = positiveOrZero(v, s, k); }},
        {"frame_seconds",
         [](auto& v, auto& s, auto& k, auto& d) {
             // A zero step would give every frame the same time, and the unique index on
             // Frames.Time would refuse the second frame.
             d.settings.frameSeconds = positiveOrZero(v, s, k);
             if (d.settings.frameSeconds == 0.0)
                 fail(s, k, "must be above 0 (frame times are unique)");
         }},
        {"polarity",
         [](auto& v, auto& s, auto& k, auto& d) {
             // toString of a number or boolean is empty text, so such values fail here too.
             if (v.toString() != "+" && v.toString() != "-")
                 fail(s, k, "must be \"+\" or \"-\"");
             // Stores the single character that the Polarity CHECK of the Frames table accepts.
             d.settings.polarity = v.toString().at(0).toLatin1();
         }},
        {"compression_type",
         [](auto& v, auto& s, auto& k, auto& d) {
             // A number becomes its decimal text, e.g. 2 becomes "2". Non-empty text is taken as
             // written. Either way the result goes into GlobalMetadata as TimsCompressionType.
             if (v.isDouble())
                 d.options.compressionType = std::to_string(count(v, s, k));
             else if (v.isString() && !v.toString().isEmpty())
                 d.options.compressionType = v.toString().toStdString();
             else
                 fail(s, k, "must be a number or a text");
         }},
        {"calibration_tables",
         [](auto& v, auto& s, auto& k, auto& d) {
             if (!v.isBool())
                 fail(s, k, "must be true or false");
             d.options.calibrationTables = v.toBool();
         }},
        {"zstd_level",
         [](auto& v, auto& s, auto& k, auto& d) {
             // count first refuses fractions, negatives and non-numbers. The level must then lie
             // in 1 to 19, which also makes the int cast below exact.
             const uint32_t level = count(v, s, k);
             if (level < 1 || level > 19)
                 fail(s, k, "must be from 1 to 19");
             d.options.zstdLevel = int(level);
         }},
        {"mz_range", [](auto& v, auto& s, auto& k, auto& d) { range(v, s, k, d.options.mzLower, d.options.mzUpper); }},
        {"one_over_k0_range", [](auto& v, auto& s, auto& k,
                                 auto& d) { range(v, s, k, d.options.oneOverK0Lower, d.options.oneOverK0Upper); }},
        {"frames",
         [](auto& v, auto& s, auto& k, auto& d) {
             if (!v.isArray())
                 fail(s, k, "must be an array of frames");
             // Stored unchecked apart from being an array. A non-empty array makes main write
             // these frames instead of the synthetic run.
             d.frames = v.toArray();
         }},
        {"dia_window_groups",
         [](auto& v, auto& s, auto& k, auto& d) {
             if (!v.isArray())
                 fail(s, k, "must be an array of window groups");
             d.diaWindowGroups = v.toArray();
         }},
    };
    return table;
}

}  // namespace

// Every preset sets the same eight count and peak fields. Seed, timing, polarity and all writer
// options keep their values, and later sources can still change any field.
void applySizePreset(const QString& size, RunDescription& description)
{
    SyntheticRunSettings& s = description.settings;
    if (size == "tiny") {
        s.cycles = 2, s.pasefFramesPerCycle = 1, s.precursorsPerPasefFrame = 2, s.diaFramesPerCycle = 1;
        s.diaWindowsPerFrame = 2, s.scans = 20, s.peaksPerScan = 5, s.fragmentPeaksPerScan = 3;
    } else if (size == "small") {
        s.cycles = 10, s.pasefFramesPerCycle = 2, s.precursorsPerPasefFrame = 4, s.diaFramesPerCycle = 2;
        s.diaWindowsPerFrame = 4, s.scans = 200, s.peaksPerScan = 20, s.fragmentPeaksPerScan = 8;
    } else if (size == "medium") {
        // Medium and large have no diaPASEF frames, so their window count only matters if a later
        // source adds dia frames.
        s.cycles = 60, s.pasefFramesPerCycle = 4, s.precursorsPerPasefFrame = 8, s.diaFramesPerCycle = 0;
        s.diaWindowsPerFrame = 2, s.scans = 900, s.peaksPerScan = 50, s.fragmentPeaksPerScan = 10;
    } else if (size == "large") {
        s.cycles = 300, s.pasefFramesPerCycle = 4, s.precursorsPerPasefFrame = 10, s.diaFramesPerCycle = 0;
        s.diaWindowsPerFrame = 2, s.scans = 900, s.peaksPerScan = 50, s.fragmentPeaksPerScan = 10;
    } else {
        // std::invalid_argument derives from std::exception, so main reports it like the runtime
        // errors.
        throw std::invalid_argument("unknown size '" + size.toStdString() + "' (tiny, small, medium or large)");
    }
}

// Applies "size" first and every other key after it in QJsonObject order, which is sorted by key.
// The first unknown or invalid key throws, and keys applied before it stay applied.
void applyJsonObject(const QJsonObject& object, const QString& source, RunDescription& description)
{
    // A preset first, so that the object's other keys refine it.
    if (object.contains("size")) {
        if (!object.value("size").isString())
            fail(source, "size", "must be a text");
        // A "size" here overwrites the preset fields set by earlier sources. For example, a file
        // holding "size": "small" undoes --size large given on the command line.
        applySizePreset(object.value("size").toString(), description);
    }
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        if (entry.key() == "size")
            continue;
        // setters() returns the same static table on each call, so comparing with its end() is
        // valid.
        const auto setter = setters().find(entry.key());
        if (setter == setters().end())
            fail(source, entry.key(), "is not a known setting");
        setter->second(entry.value(), source, entry.key(), description);
    }
}

void applyJsonFile(const QString& path, RunDescription& description)
{
    QFile file(path);
    // Qt's error text is added to the message, e.g. for a missing file or missing permission.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read '" + path + "': " + file.errorString()).toStdString());
    JsonParseFailure error;
    // A null document means the parse failed. error then carries the byte offset and reason used
    // in the message.
    const QJsonDocument document = parseStrictJson(file.readAll(), error);
    if (document.isNull())
        throw std::runtime_error(
            ("'" + path + "' is not valid JSON at offset " + QString::number(error.offset) + ": " + error.reason)
                .toStdString());
    // An array or scalar at the top level is refused, because only an object's keys can name
    // settings.
    if (!document.isObject())
        throw std::runtime_error(("'" + path + "' must hold a JSON object").toStdString());
    // The quoted path becomes the source named in every setter error.
    applyJsonObject(document.object(), "'" + path + "'", description);
}

// The limits on scans and mean peaks apply to every description. The frame and peak totals apply
// only to synthetic runs.
void checkRunSize(const RunDescription& description)
{
    const SyntheticRunSettings& s = description.settings;
    // Throws, printing the value to three significant digits and the limit with no decimals, e.g.
    // "the number of frames (1.5e+06) is more than 1000000, …".
    const auto refuse = [](const std::string& what, double value, double limit) {
        throw std::runtime_error(what + " (" + QString::number(value, 'g', 3).toStdString() + ") is more than " +
                                 QString::number(limit, 'f', 0).toStdString() + ", the most the generator writes");
    };
    if (s.scans > 10'000)
        refuse("the number of scans per frame", s.scans, 10'000);
    if (s.peaksPerScan > 10'000 || s.fragmentPeaksPerScan > 10'000)
        refuse("the mean number of peaks per scan", std::max(s.peaksPerScan, s.fragmentPeaksPerScan), 10'000);
    if (!description.frames.isEmpty())
        return;  // explicit frames are as large as the description that lists them
    // In double, so that no product of counts can overflow.
    const double framesPerCycle = 1.0 + s.pasefFramesPerCycle + s.diaFramesPerCycle;
    // For the large preset this is 300 × (1 + 4 + 0) = 1,500 frames.
    const double frames = s.cycles * framesPerCycle;
    if (frames > 1'000'000)
        refuse("the number of frames", frames, 1'000'000);
    // Each cycle has one MS1 frame at peaksPerScan and framesPerCycle − 1 MS/MS frames at
    // fragmentPeaksPerScan, per scan. For large: 300 × 900 × (50 + 4 × 10) = 24,300,000 peaks,
    // under the limit.
    const double peaks =
        s.cycles * double(s.scans) * (s.peaksPerScan + (framesPerCycle - 1.0) * s.fragmentPeaksPerScan);
    if (peaks > 200'000'000)
        refuse("the expected number of peaks", peaks, 200'000'000);
}

}  // namespace tdfgen
