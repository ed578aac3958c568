/*
 * Writes an acquisition directory: an SQLite database, analysis.tdf, and a binary file,
 * analysis.tdf_bin. The binary file holds the compressed frame blocks, and each Frames row stores
 * the offset of its block. The constructor creates the directory, both files, the schema, the
 * calibration rows and the base metadata, all inside one open transaction. The add methods then
 * append rows and frame blocks in whatever order the caller uses. finish writes GlobalMetadata,
 * commits and closes the binary file; without it the destructor issues ROLLBACK. Prepared
 * statements are cached by their SQL text and reused.
 */
#include "tools/tdf_generator/tdf_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace tdfgen {

namespace {

// The tables and columns of a schema 3.8 acquisition that readers use.
const char* const schema[] = {
    "CREATE TABLE GlobalMetadata (Key TEXT PRIMARY KEY, Value TEXT)",
    "CREATE TABLE MzCalibration (Id INTEGER PRIMARY KEY, ModelType INTEGER NOT NULL, "
    "DigitizerTimebase REAL NOT NULL, DigitizerDelay REAL NOT NULL, T1 REAL NOT NULL, T2 REAL NOT NULL, "
    "dC1 REAL NOT NULL, dC2 REAL NOT NULL, C0, C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, C11, C12, C13, C14)",
    "CREATE TABLE TimsCalibration (Id INTEGER PRIMARY KEY, ModelType INTEGER NOT NULL, "
    "C0, C1, C2, C3, C4, C5, C6, C7, C8, C9)",
    "CREATE TABLE Frames (Id INTEGER PRIMARY KEY, Time REAL NOT NULL, "
    "Polarity CHAR(1) CHECK (Polarity IN ('+', '-')) NOT NULL, ScanMode INTEGER NOT NULL, "
    "MsMsType INTEGER NOT NULL, TimsId INTEGER, MaxIntensity INTEGER NOT NULL, "
    "SummedIntensities INTEGER NOT NULL, NumScans INTEGER NOT NULL, NumPeaks INTEGER NOT NULL, "
    "MzCalibration INTEGER NOT NULL, T1 REAL NOT NULL, T2 REAL NOT NULL, TimsCalibration INTEGER NOT NULL, "
    "PropertyGroup INTEGER, AccumulationTime REAL NOT NULL, RampTime REAL NOT NULL, Pressure REAL, "
    "Denoised BOOLEAN CHECK (Denoised IN (0,1)) NOT NULL, "
    "FOREIGN KEY (MzCalibration) REFERENCES MzCalibration (Id), "
    "FOREIGN KEY (TimsCalibration) REFERENCES TimsCalibration (Id))",
    "CREATE UNIQUE INDEX FramesTimeIndex ON Frames (Time)",
    "CREATE TABLE FrameMsMsInfo (Frame INTEGER PRIMARY KEY, Parent INTEGER, TriggerMass REAL NOT NULL, "
    "IsolationWidth REAL NOT NULL, PrecursorCharge INTEGER, CollisionEnergy REAL NOT NULL, "
    "FOREIGN KEY (Frame) REFERENCES Frames (Id))",
    "CREATE TABLE Precursors (Id INTEGER PRIMARY KEY, LargestPeakMz REAL NOT NULL, AverageMz REAL NOT NULL, "
    "MonoisotopicMz REAL, Charge INTEGER, ScanNumber REAL NOT NULL, Intensity REAL NOT NULL, Parent INTEGER, "
    "FOREIGN KEY(Parent) REFERENCES Frames(Id))",
    "CREATE INDEX PrecursorsParentIndex ON Precursors (Parent)",
    "CREATE TABLE PasefFrameMsMsInfo (Frame INTEGER NOT NULL, ScanNumBegin INTEGER NOT NULL, "
    "ScanNumEnd INTEGER NOT NULL, IsolationMz REAL NOT NULL, IsolationWidth REAL NOT NULL, "
    "CollisionEnergy REAL NOT NULL, Precursor INTEGER, PRIMARY KEY(Frame, ScanNumBegin), "
    "FOREIGN KEY(Frame) REFERENCES Frames(Id), FOREIGN KEY(Precursor) REFERENCES Precursors(Id)) WITHOUT ROWID",
    "CREATE INDEX PasefFrameMsMsInfoPrecursorIndex ON PasefFrameMsMsInfo (Precursor)",
    "CREATE TABLE DiaFrameMsMsWindowGroups (Id INTEGER PRIMARY KEY)",
    "CREATE TABLE DiaFrameMsMsWindows (WindowGroup INTEGER NOT NULL, ScanNumBegin INTEGER NOT NULL, "
    "ScanNumEnd INTEGER NOT NULL, IsolationMz REAL NOT NULL, IsolationWidth REAL NOT NULL, "
    "CollisionEnergy REAL NOT NULL, PRIMARY KEY(WindowGroup, ScanNumBegin), "
    "FOREIGN KEY (WindowGroup) REFERENCES DiaFrameMsMsWindowGroups (Id)) WITHOUT ROWID",
    "CREATE TABLE DiaFrameMsMsInfo (Frame INTEGER PRIMARY KEY, WindowGroup INTEGER NOT NULL, "
    "FOREIGN KEY (Frame) REFERENCES Frames (Id), "
    "FOREIGN KEY (WindowGroup) REFERENCES DiaFrameMsMsWindowGroups (Id))",
};

// The calibration of the generated instrument: the model type of current acquisitions (2) with a
// gentle correction polynomial that vanishes at both ends of its range, and temperatures that differ a
// little from the frames' so that the temperature correction takes part.
timsdata::MzCalibration makeMzCalibration()
{
    timsdata::MzCalibration calibration;
    calibration.id = 1;
    calibration.modelType = 2;
    calibration.digitizerTimebase = 0.2;
    calibration.digitizerDelay = 15000.0;
    calibration.t1 = 25.70;
    calibration.t2 = 25.30;
    calibration.dC1 = -6.0;
    calibration.dC2 = 0.0;
    auto& c = calibration.c;
    c[0] = 314.3;
    c[1] = 158572.4;
    c[2] = 1.16e-4;
    c[3] = c[0];  // model type 2 repeats C0 and C2 here
    c[4] = c[2];
    c[5] = 150.0;  // correction range
    c[6] = 1250.0;
    c[7] = 3;  // correction terms: a · (m − C5) · (C6 − m)
    const double a = 1e-8;
    // These three coefficients expand a · (m − C5) · (C6 − m) = −a·C5·C6 + a·(C5 + C6)·m − a·m².
    c[8] = -a * c[5] * c[6];
    c[9] = a * (c[5] + c[6]);
    c[10] = -a;
    return calibration;
}

// A mobility calibration whose voltage ramp puts the acquisition's 1/K0 range onto scans 0 … scans − 1.
timsdata::TimsCalibration makeTimsCalibration(const TdfWriterOptions& options)
{
    timsdata::TimsCalibration calibration;
    calibration.id = 1;
    calibration.modelType = 2;
    auto& c = calibration.c;
    c[0] = 1.0;
    // Holds scans − 1, but never less than 1, so the division computing the slope below is never
    // by zero.
    c[1] = std::max<double>(1.0, double(options.scanCount) - 1.0);
    c[4] = c[1] / 30.0;  // the ramp starts a little before scan 0, as on instruments
    c[5] = 1.0;
    c[6] = 0.02;
    c[7] = 130.0;
    c[8] = 12.5;
    c[9] = 3000.0;
    // Each 1/K0 bound is turned into a voltage through c[7] / (1/K0 − c[6]). The upper bound goes
    // with the first scan and the lower bound with the last.
    const double voltageFirst = c[7] / (1.0 / options.oneOverK0Upper - c[6]);
    const double voltageLast = c[7] / (1.0 / options.oneOverK0Lower - c[6]);
    // Voltage change per scan over the c[1] scan steps. c[2] starts c[0] + c[4] steps past
    // voltageFirst, and c[3] lies one full span of c[1] steps beyond c[2].
    const double slope = (voltageLast - voltageFirst) / c[1];
    c[2] = voltageFirst + slope * (c[0] + c[4]);
    c[3] = c[2] + slope * c[1];
    return calibration;
}

// Offsets between the frames' temperatures and the calibration's. They are used both for the
// Frames T1/T2 columns and for the converter, so both agree.
constexpr double frameT1Offset = 0.03;
constexpr double frameT2Offset = -0.02;
// Digitizer sample count used when the file has no calibration tables, for both the converter and
// DigitizerNumSamples.
constexpr uint32_t fallbackDigitizerSamples = 400000;

// Without calibration tables, the TOF scale comes only from the acquisition m/z range. With
// tables, it uses the written calibration at the frames' temperatures.
timsdata::TofToMzConverter makeMzConverter(const TdfWriterOptions& options, const timsdata::MzCalibration& calibration)
{
    if (!options.calibrationTables)
        return timsdata::TofToMzConverter::fromAcquisitionRange(options.mzLower, options.mzUpper,
                                                                fallbackDigitizerSamples, "generator");
    return timsdata::TofToMzConverter::fromCalibration(calibration, calibration.t1 + frameT1Offset,
                                                       calibration.t2 + frameT2Offset, "generator");
}

timsdata::ScanToInverseMobilityConverter makeMobilityConverter(const TdfWriterOptions& options,
                                                               const timsdata::TimsCalibration& calibration)
{
    if (!options.calibrationTables)
        return timsdata::ScanToInverseMobilityConverter::fromAcquisitionRange(
            options.oneOverK0Lower, options.oneOverK0Upper, options.scanCount, "generator");
    return timsdata::ScanToInverseMobilityConverter::fromCalibration(calibration, "generator");
}

// Fixed six decimals, e.g. 100 becomes "100.000000". Used for metadata values and error messages.
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

}  // namespace

// The converters and calibrations are built in the initializer list, because the TOF bounds below
// need mzConverter_.
TdfWriter::TdfWriter(const std::string& directory, const TdfWriterOptions& options)
    : directory_(directory),
      tdfPath_(directory + "/analysis.tdf"),
      binPath_(directory + "/analysis.tdf_bin"),
      options_(options),
      mzCalibration_(makeMzCalibration()),
      timsCalibration_(makeTimsCalibration(options)),
      frameT1_(mzCalibration_.t1 + frameT1Offset),
      frameT2_(mzCalibration_.t2 + frameT2Offset),
      mzConverter_(makeMzConverter(options, mzCalibration_)),
      mobilityConverter_(makeMobilityConverter(options, timsCalibration_))
{
    // Checked before the TOF bounds are derived from the range, so a bad range gives this message
    // rather than a conversion error.
    if (!(options.mzLower > 0.0 && options.mzUpper > options.mzLower))
        throw std::runtime_error("bad m/z range for " + directory);
    firstTofIndex_ = tofIndexForMz(options.mzLower);
    lastTofIndex_ = tofIndexForMz(options.mzUpper);
    // With tables, the sample count runs 1,000 past the last TOF index; for example, last index
    // 380,000 gives 381,000.
    digitizerSamples_ = options.calibrationTables ? lastTofIndex_ + 1000 : fallbackDigitizerSamples;

    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
        throw std::runtime_error("cannot create '" + directory + "': " + error.message());
    // Removes any old database so that sqlite3_open creates a fresh file, rather than failing on
    // tables that already exist. The error is ignored, e.g. when no file is there. The "wb" open
    // below truncates the binary file itself.
    std::filesystem::remove(tdfPath_, error);
    bin_ = std::fopen(binPath_.c_str(), "wb");
    if (!bin_)
        throw std::runtime_error("cannot create '" + binPath_ + "'");
    // Newer acquisitions start with a 64-byte zero header and pack the frames after it.
    const uint8_t header[64] = {};
    if (std::fwrite(header, 1, sizeof header, bin_) != sizeof header)
        throw std::runtime_error("cannot write '" + binPath_ + "'");
    // Block offsets count from the start of the file, so the first frame's TimsId is 64.
    binOffset_ = sizeof header;

    // sqlite3_open normally sets db_ even on failure, so sqlite3_errmsg has text and the
    // destructor closes the handle.
    if (sqlite3_open(tdfPath_.c_str(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot create '" + tdfPath_ + "': " + sqlite3_errmsg(db_));
    // No journal and no sync, with one BEGIN covering every insert until finish commits.
    execute("PRAGMA journal_mode = OFF");
    execute("PRAGMA synchronous = OFF");
    execute("BEGIN");
    createSchema();
    // Rows go in only when createSchema made the two calibration tables.
    if (options.calibrationTables)
        writeCalibrations();

    // setGlobal may replace any of these keys before finish, and finish adds MaxNumPeaksPerScan.
    global_ = {
        {"SchemaType", "TDF"},
        {"SchemaVersionMajor", "3"},
        {"SchemaVersionMinor", "8"},
        {"AcquisitionSoftwareVendor", "Bruker"},
        {"InstrumentVendor", "Bruker"},
        {"ClosedProperly", "1"},
        {"TimsCompressionType", options.compressionType},
        {"AnalysisId", "00000000-0000-0000-0000-000000000000"},
        {"DigitizerNumSamples", std::to_string(digitizerSamples_)},
        {"MzAcqRangeLower", number(options.mzLower)},
        {"MzAcqRangeUpper", number(options.mzUpper)},
        {"OneOverK0AcqRangeLower", number(options.oneOverK0Lower)},
        {"OneOverK0AcqRangeUpper", number(options.oneOverK0Upper)},
        {"AcquisitionSoftware", "ventrel-tdf-generator"},
        {"AcquisitionSoftwareVersion", "1"},
        {"InstrumentName", "synthetic timsTOF"},
        {"InstrumentFamily", "9"},
        {"InstrumentSourceType", "1"},
        {"PeakListIndexScaleFactor", "1"},
        {"DenoisingEnabled", "0"},
        {"SampleName", "synthetic"},
        {"MethodName", "synthetic.m"},
    };
}

// Statements are finalized first because sqlite3_close refuses to close a database with live
// statements. An unfinished writer rolls back its transaction.
TdfWriter::~TdfWriter()
{
    for (auto& entry : statements_)
        sqlite3_finalize(entry.second);
    if (db_) {
        if (!finished_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    // finish sets bin_ to null, so a file it already closed is not closed again.
    if (bin_)
        std::fclose(bin_);
}

// Rounds to the nearest TOF index and refuses results that are negative, beyond uint32_t or NaN,
// which all fail the test below.
uint32_t TdfWriter::tofIndexForMz(double mz) const
{
    const double index = std::round(mzConverter_.tofIndex(mz));
    if (!(index >= 0.0 && index <= 4294967295.0))
        throw std::runtime_error("m/z " + number(mz) + " lies outside the TOF range");
    return static_cast<uint32_t>(index);
}

void TdfWriter::execute(const std::string& sql)
{
    char* message = nullptr;
    // SQLite allocates the message, so it is copied and then freed with sqlite3_free. The failing
    // SQL is added to the exception text.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("cannot write '" + tdfPath_ + "': " + reason + " (in: " + sql + ")");
    }
}

// A cached statement is reset and cleared of bindings, so a reused insert starts like a freshly
// prepared one. The first call for a given text prepares it and keeps it until the destructor.
sqlite3_stmt* TdfWriter::prepare(const std::string& sql)
{
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot write '" + tdfPath_ + "': " + sqlite3_errmsg(db_) + " (in: " + sql + ")");
    statements_[sql] = statement;
    return statement;
}

void TdfWriter::step(sqlite3_stmt* statement)
{
    // Every statement used here is an INSERT or similar and must end with SQLITE_DONE. A
    // constraint failure, such as a repeated Frames.Time or primary key, throws.
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error("cannot write '" + tdfPath_ + "': " + sqlite3_errmsg(db_) +
                                 " (in: " + sqlite3_sql(statement) + ")");
}

void TdfWriter::createSchema()
{
    for (const char* statement : schema) {
        const std::string text = statement;
        // The calibration tables are recognised by their CREATE text and skipped when
        // calibrationTables is false. Every other statement always runs.
        const bool calibrationTable = text.find("TABLE MzCalibration") != std::string::npos ||
                                      text.find("TABLE TimsCalibration") != std::string::npos;
        if (options_.calibrationTables || !calibrationTable)
            execute(text);
    }
}

void TdfWriter::writeCalibrations()
{
    sqlite3_stmt* mz = prepare(
        "INSERT INTO MzCalibration VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_bind_int64(mz, 1, mzCalibration_.id);
    sqlite3_bind_int64(mz, 2, mzCalibration_.modelType);
    sqlite3_bind_double(mz, 3, mzCalibration_.digitizerTimebase);
    sqlite3_bind_double(mz, 4, mzCalibration_.digitizerDelay);
    sqlite3_bind_double(mz, 5, mzCalibration_.t1);
    sqlite3_bind_double(mz, 6, mzCalibration_.t2);
    sqlite3_bind_double(mz, 7, mzCalibration_.dC1);
    sqlite3_bind_double(mz, 8, mzCalibration_.dC2);
    // C0 to C14 fill columns 9 to 23.
    for (int k = 0; k < 15; ++k) {
        if (k == 7)  // a count, stored as an integer as in real files
            sqlite3_bind_int64(mz, 9 + k, static_cast<int64_t>(mzCalibration_.c[k]));
        else
            sqlite3_bind_double(mz, 9 + k, mzCalibration_.c[k]);
    }
    step(mz);
    sqlite3_stmt* tims = prepare("INSERT INTO TimsCalibration VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_bind_int64(tims, 1, timsCalibration_.id);
    sqlite3_bind_int64(tims, 2, timsCalibration_.modelType);
    for (int k = 0; k < 10; ++k)
        sqlite3_bind_double(tims, 3 + k, timsCalibration_.c[k]);
    step(tims);
}

int64_t TdfWriter::addFrame(const FrameInfo& info, const FramePeaks& peaks)
{
    // Frame ids run 1, 2, 3, … in call order and do not depend on the database.
    const int64_t id = ++frameCount_;
    const uint32_t scans = peaks.scanCount();
    uint64_t summed = 0;
    uint32_t maximum = 0;
    // Summed in 64 bits, because a frame's intensities can exceed 32 bits in total.
    for (uint32_t intensity : peaks.intensities) {
        summed += intensity;
        maximum = std::max(maximum, intensity);
    }
    // Tracked over all frames so that finish can store the largest peak count of any scan.
    for (uint32_t count : peaks.peakCounts)
        maxPeaksPerScan_ = std::max(maxPeaksPerScan_, count);

    // MzCalibration 1, TimsCalibration 1, PropertyGroup 1, Pressure 2.5 and Denoised 0 are written
    // as literals in the SQL for every frame.
    sqlite3_stmt* frame = prepare(
        "INSERT INTO Frames (Id, Time, Polarity, ScanMode, MsMsType, TimsId, MaxIntensity, SummedIntensities, "
        "NumScans, NumPeaks, MzCalibration, T1, T2, TimsCalibration, PropertyGroup, AccumulationTime, RampTime, "
        "Pressure, Denoised) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, 1, 1, ?, ?, 2.5, 0)");
    sqlite3_bind_int64(frame, 1, id);
    sqlite3_bind_double(frame, 2, info.time);
    const char polarity[2] = {info.polarity, '\0'};
    // SQLITE_TRANSIENT makes SQLite copy the character, since polarity lives only on this stack
    // frame.
    sqlite3_bind_text(frame, 3, polarity, 1, SQLITE_TRANSIENT);
    sqlite3_bind_int(frame, 4, info.scanMode);
    sqlite3_bind_int(frame, 5, static_cast<int>(info.msmsType));
    // Stored frames are compressed and appended at binOffset_, and TimsId records that offset.
    if (info.storeData && scans > 0) {
        const std::vector<uint8_t> block = encodeFrameBlock(peaks, options_.zstdLevel);
        if (std::fwrite(block.data(), 1, block.size(), bin_) != block.size())
            throw std::runtime_error("cannot write '" + binPath_ + "'");
        sqlite3_bind_int64(frame, 6, static_cast<int64_t>(binOffset_));
        binOffset_ += block.size();
    } else if (peaks.peakCount() > 0) {
        // A frame with peaks but no stored block is refused, because its peaks would otherwise be
        // lost.
        throw std::invalid_argument("frame " + std::to_string(id) + " stores no data but has peaks");
    } else {
        // A frame with nothing stored gets a NULL TimsId and takes no space in the binary file.
        sqlite3_bind_null(frame, 6);
    }
    // Instruments state these two on the scale of a 100 ms accumulation.
    const double scale = info.accumulationTime > 0.0 ? 100.0 / info.accumulationTime : 1.0;
    // floor(x + 0.5) rounds to the nearest integer, halves going up.
    sqlite3_bind_int64(frame, 7, static_cast<int64_t>(std::floor(maximum * scale + 0.5)));
    sqlite3_bind_int64(frame, 8, static_cast<int64_t>(std::floor(double(summed) * scale + 0.5)));
    sqlite3_bind_int64(frame, 9, scans);
    sqlite3_bind_int64(frame, 10, static_cast<int64_t>(peaks.peakCount()));
    sqlite3_bind_double(frame, 11, frameT1_);
    sqlite3_bind_double(frame, 12, frameT2_);
    sqlite3_bind_double(frame, 13, info.accumulationTime);
    sqlite3_bind_double(frame, 14, info.rampTime);
    step(frame);
    return id;
}

void TdfWriter::addPrecursor(const Precursor& precursor)
{
    // Columns go in table order: Id, the three m/z values, Charge, ScanNumber, Intensity and the
    // Parent frame id.
    sqlite3_stmt* row = prepare("INSERT INTO Precursors VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_bind_int64(row, 1, precursor.id);
    sqlite3_bind_double(row, 2, precursor.largestPeakMz);
    sqlite3_bind_double(row, 3, precursor.averageMz);
    sqlite3_bind_double(row, 4, precursor.monoisotopicMz);
    sqlite3_bind_int(row, 5, precursor.charge);
    sqlite3_bind_double(row, 6, precursor.scanNumber);
    sqlite3_bind_double(row, 7, precursor.intensity);
    sqlite3_bind_int64(row, 8, precursor.parent);
    step(row);
}

void TdfWriter::addPasefWindow(const PasefWindow& window)
{
    // The key is (Frame, ScanNumBegin). Two windows of one frame that begin on the same scan fail
    // at step.
    sqlite3_stmt* row = prepare("INSERT INTO PasefFrameMsMsInfo VALUES (?, ?, ?, ?, ?, ?, ?)");
    sqlite3_bind_int64(row, 1, window.frame);
    sqlite3_bind_int64(row, 2, window.scanNumBegin);
    sqlite3_bind_int64(row, 3, window.scanNumEnd);
    sqlite3_bind_double(row, 4, window.isolationMz);
    sqlite3_bind_double(row, 5, window.isolationWidth);
    sqlite3_bind_double(row, 6, window.collisionEnergy);
    sqlite3_bind_int64(row, 7, window.precursor);
    step(row);
}

void TdfWriter::addDiaWindowGroup(int64_t group, const std::vector<DiaWindow>& windows)
{
    // The group row goes in before its windows, whose WindowGroup names it. A repeated group id
    // fails at step.
    sqlite3_stmt* groupRow = prepare("INSERT INTO DiaFrameMsMsWindowGroups VALUES (?)");
    sqlite3_bind_int64(groupRow, 1, group);
    step(groupRow);
    for (const DiaWindow& window : windows) {
        // prepare returns the cached statement on each pass, already reset and cleared.
        sqlite3_stmt* row = prepare("INSERT INTO DiaFrameMsMsWindows VALUES (?, ?, ?, ?, ?, ?)");
        sqlite3_bind_int64(row, 1, group);
        sqlite3_bind_int64(row, 2, window.scanNumBegin);
        sqlite3_bind_int64(row, 3, window.scanNumEnd);
        sqlite3_bind_double(row, 4, window.isolationMz);
        sqlite3_bind_double(row, 5, window.isolationWidth);
        sqlite3_bind_double(row, 6, window.collisionEnergy);
        step(row);
    }
}

void TdfWriter::addDiaFrame(int64_t frame, int64_t group)
{
    // Frame is the primary key, so each frame can be tied to only one window group.
    sqlite3_stmt* row = prepare("INSERT INTO DiaFrameMsMsInfo VALUES (?, ?)");
    sqlite3_bind_int64(row, 1, frame);
    sqlite3_bind_int64(row, 2, group);
    step(row);
}

void TdfWriter::addFrameMsMsInfo(const FrameMsMsInfo& info)
{
    // Frame is the primary key here too, so each frame has at most one such row.
    sqlite3_stmt* row = prepare("INSERT INTO FrameMsMsInfo VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_bind_int64(row, 1, info.frame);
    sqlite3_bind_int64(row, 2, info.parent);
    sqlite3_bind_double(row, 3, info.triggerMass);
    sqlite3_bind_double(row, 4, info.isolationWidth);
    sqlite3_bind_int(row, 5, info.precursorCharge);
    sqlite3_bind_double(row, 6, info.collisionEnergy);
    step(row);
}

void TdfWriter::setGlobal(const std::string& key, const std::string& value)
{
    // Replaces a value set in the constructor or by an earlier call. A value set for
    // MaxNumPeaksPerScan is overwritten by finish.
    global_[key] = value;
}

void TdfWriter::finish()
{
    // A second call does nothing once the commit has succeeded.
    if (finished_)
        return;
    // Holds the largest count of peaks in any scan of all frames added.
    global_["MaxNumPeaksPerScan"] = std::to_string(maxPeaksPerScan_);
    for (const auto& entry : global_) {
        sqlite3_stmt* row = prepare("INSERT INTO GlobalMetadata VALUES (?, ?)");
        sqlite3_bind_text(row, 1, entry.first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(row, 2, entry.second.c_str(), -1, SQLITE_TRANSIENT);
        step(row);
    }
    // finished_ is set only after COMMIT succeeds, so a failed commit still makes the destructor
    // roll back.
    execute("COMMIT");
    finished_ = true;
    // bin_ is cleared before throwing, so the destructor does not close the file a second time.
    if (std::fclose(bin_) != 0) {
        bin_ = nullptr;
        throw std::runtime_error("cannot write '" + binPath_ + "'");
    }
    bin_ = nullptr;
}

}  // namespace tdfgen
