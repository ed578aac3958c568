/*
 * Makes one test document of each input kind, by running ventrel on a sample or on an input
 * written by a builder tool, and runs ventrel-doc for the tests. documentKinds() is a table of
 * names and make functions. Each make writes its inputs into the given folder and converts them to
 * folder/document.db, so one folder holds one document. writeDriftTimeDocument is the one kind
 * that skips ventrel: it builds an acquisition in memory and writes it with SQLExporter.
 * documentKind finds a kind by name.
 */
#include "doc_fixtures.h"

#include "document/sql_exporter.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "model/scan.h"
#include "model/spectrum_map.h"

#include <gtest/gtest.h>
#include <QDir>

#include <memory>
#include <stdexcept>

namespace doctest {

using testsupport::ProcessResult;

void convert(const QStringList& args)
{
    // "-q" goes before the caller's arguments. ASSERT_EQ returns from convert only, so the calling
    // test goes on after a failed conversion, already marked as failed.
    const ProcessResult result = testsupport::runProgram(testsupport::ventrelBinary(), QStringList{"-q"} + args);
    ASSERT_EQ(result.status, 0) << "ventrel " << args.join(' ').toStdString() << "\n" << result.out.toStdString();
}

ProcessResult ventrelDoc(const QStringList& args, const QString& workDir)
{
    // An empty workDir is passed on to runProgram unchanged.
    return testsupport::runProgram(testsupport::toolPath("ventrel-doc"), args, workDir);
}

std::string describe(const ProcessResult& result)
{
    // The status line comes first, then standard output, then standard error, joined with no
    // separator between the two streams.
    return "status " + std::to_string(result.status) + "\n" + result.out.toStdString() + result.err.toStdString();
}

namespace {

QString sample(const QString& name)
{
    return testsupport::sourceDir() + "/samples/" + name;
}
QString testData(const QString& name)
{
    return testsupport::testDataDir() + "/" + name;
}

// The Xcalibur sample repeats scan index 4, which a document cannot hold twice in one group.
QString xcaliburRun(const QString& folder)
{
    QString text = testsupport::readTextFile(testData("xcalibur/dds_run.txt"));
    // The second "ScanHeader # 4" is searched for after the first one. Its first 14 characters,
    // which is the text without the newline, become "ScanHeader # 5", so the second scan 4 becomes
    // scan 5.
    const int first = text.indexOf("ScanHeader # 4\n");
    text.replace(text.indexOf("ScanHeader # 4\n", first + 1), 14, "ScanHeader # 5");
    const QString path = folder + "/dds_run.txt";
    testsupport::writeTextFile(path, text);
    return path;
}

QString timsTofRun(const QString& folder)
{
    const QString path = folder + "/tiny.d";
    const ProcessResult result = testsupport::runProgram(testsupport::toolPath("ventrel-tdf-generator"), {path});
    // EXPECT rather than ASSERT, so the path is returned even after a failure, and the conversion
    // that follows then fails too.
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    return path;
}

// A Waters MSe run written by the MassLynx stand-in's builder: low-energy, high-energy and lock-mass
// functions, a UV (diode-array) function and a radio channel.
QString watersRun(const QString& folder)
{
    const QString description = folder + "/waters.json";
    // Four functions, the fourth typed DAD, plus one analog channel "RAD 1" with two points. This
    // file is the input that ventrel-fixture's masslynx command reads.
    testsupport::writeTextFile(description, R"({"functions": [
      {"scans": [{"rt": 0.5, "masses": [150, 250, 350], "intensities": [50, 500, 5000], "flags": [0, 0, 2]},
                 {"rt": 1.0, "masses": [150, 250, 350], "intensities": [60, 600, 6000]}]},
      {"scans": [{"rt": 0.55, "masses": [200, 300], "intensities": [80, 800]},
                 {"rt": 1.05, "masses": [200, 300], "intensities": [90, 900]}]},
      {"scans": [{"rt": 0.6, "masses": [400, 556.28], "intensities": [500, 7000]}]},
      {"type": "DAD", "scans": [{"rt": 0.1, "masses": [200, 210], "intensities": [1.5, 2.5]},
                                {"rt": 0.2, "masses": [200, 210], "intensities": [3.5, 4.5]}]}],
      "analog": [{"description": "RAD 1", "times": [0.5, 1.0], "values": [10, 20]}]})");
    const QString path = folder + "/run.raw";
    const ProcessResult result =
        testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"masslynx", description, path});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    return path;
}

// A UNIFI sample result stored as a spectra stream (read without a server): two survey scans, each
// with a fragment scan.
QString unifiStream(const QString& folder)
{
    const QString spectra = folder + "/spectra.json";
    // Four spectra: each msType 1 entry is followed by an msType 2 entry with a non-zero setMass
    // and a slightly later retention time.
    testsupport::writeTextFile(spectra, R"([
      {"retentionTime": 1.0, "setMass": 0, "msType": 1, "scans": [{"mz": [500.3, 500.85, 700.0], "intensity": [100, 200, 300]}]},
      {"retentionTime": 1.1, "setMass": 500.9, "msType": 2, "scans": [{"mz": [150.0, 250.0], "intensity": [10, 20]}]},
      {"retentionTime": 2.0, "setMass": 0, "msType": 1, "scans": [{"mz": [500.3, 700.0], "intensity": [150, 350]}]},
      {"retentionTime": 2.1, "setMass": 700.2, "msType": 2, "scans": [{"mz": [160.0], "intensity": [30]}]}])");
    const QString path = folder + "/sample.bin";
    const ProcessResult result =
        testsupport::runProgram(testsupport::toolPath("ventrel-unifi-server"), {"--stream", spectra, path});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    return path;
}

// A Bruker BAF acquisition written by the baf2sql stand-in's builder: two survey scans, each with an
// MS/MS scan taken from it.
QString bafRun(const QString& folder)
{
    const QString description = folder + "/baf.json";
    // Spectra at 61 and 76 carry ms_level and steps; the ones at 60 and 75 carry neither.
    testsupport::writeTextFile(description, R"({"spectra": [
      {"rt": 60, "line": {"mz": [100.5, 200.25, 300.125], "intensity": [10, 20, 30]}},
      {"rt": 61, "ms_level": 1, "steps": [200.25], "line": {"mz": [50, 60], "intensity": [5, 6]}},
      {"rt": 75, "line": {"mz": [100, 200, 300], "intensity": [1, 2, 3]}},
      {"rt": 76, "ms_level": 1, "steps": [300], "line": {"mz": [70], "intensity": [7]}}]})");
    const QString path = folder + "/run.d";
    const ProcessResult result =
        testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"baf", description, path});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    return path;
}

// A Waters ion-mobility MSe run written by the MassLynx stand-in's builder: two functions of two scans,
// each scan in four drift bins of 0.5 ms.
QString watersImsRun(const QString& folder)
{
    const QString description = folder + "/ims.json";
    // The same function text is used twice, so both functions are identical: scans at 0.5 and
    // 1.25, with 4 drift bins starting at 0.5 in steps of 0.5.
    const QString function = R"({"mass_range": [100, 1000], "scans": [{"rt": 0.5}, {"rt": 1.25}],
      "drift": {"bins": 4, "time_start": 0.5, "time_step": 0.5, "generate": {"scale_points": 20, "points_per_bin": 2}}})";
    testsupport::writeTextFile(description, "{\"functions\": [" + function + ", " + function + "]}");
    const QString path = folder + "/ims.raw";
    const ProcessResult result =
        testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"masslynx", description, path});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    return path;
}

QString converted(const QString& folder, const QStringList& args)
{
    // The output path is added as the last argument, so every kind built through here is written
    // to the same file name.
    const QString document = folder + "/document.db";
    convert(args + QStringList{document});
    return document;
}

}  // namespace

const std::vector<DocumentKind>& documentKinds()
{
    // Built once, on the first call, and tests go through it in this order. The third field is
    // true only for TimsTofPasef, TimsTofDiaPasef, WatersIonMobilityRaw and
    // WatersDriftTimeFromTheExporter; the rest keep false.
    static const std::vector<DocumentKind> kinds{
        {"CsvSpectra",
         [](const QString& f) {
             return converted(f, {"-m", "DDS", sample("spectra.csv")});
         }},
        {"XcaliburTextWithCsvRadioTrace",
         [](const QString& f) {
             // xcaliburRun writes its corrected copy into the same folder, next to the document.
             return converted(f, {"-m", "DDS", "-M", testData("radio/comma.csv"), xcaliburRun(f)});
         }},
        {"XcaliburTextWithLauraRadioTrace",
         [](const QString& f) {
             return converted(f, {"-m", "DDS", "-M", testData("radio/cell_volume_500ul.Measurement"), xcaliburRun(f)});
         }},
        {"TimsTofPasef",
         [](const QString& f) {
             return converted(f, {"-m", "DDS", timsTofRun(f)});
         },
         true},
        {"TimsTofDiaPasef",
         [](const QString& f) {
             // The same generated run as TimsTofPasef, converted with "-m MSE" instead of "-m
             // DDS".
             return converted(f, {"-m", "MSE", timsTofRun(f)});
         },
         true},
        {"WatersRawMseWithUvAndRadio",
         [](const QString& f) {
             return converted(f, {"-m", "MSE", "-u", watersRun(f)});
         }},
        {"WatersIonMobilityRaw",
         [](const QString& f) {
             return converted(f, {"-m", "MSE", watersImsRun(f)});
         },
         true},
        {"ThermoRawFile",
         [](const QString& f) {
             return converted(f, {"-m", "DDS", testData("thermo/small.RAW")});
         }},
        {"BrukerBaf",
         [](const QString& f) {
             return converted(f, {"-m", "DDS", bafRun(f)});
         }},
        {"UnifiSpectraStream",
         [](const QString& f) {
             return converted(f, {"-m", "DDS", "-U", "id:file", unifiStream(f)});
         }},
        {"WatersDriftTimeFromTheExporter", [](const QString& f) { return writeDriftTimeDocument(f + "/document.db"); },
         true},
    };
    return kinds;
}

const DocumentKind& documentKind(const std::string& name)
{
    // A linear search by exact name; an unknown name throws invalid_argument and never returns a
    // fallback.
    for (const DocumentKind& kind : documentKinds())
        if (kind.name == name)
            return kind;
    throw std::invalid_argument("no document kind " + name);
}

namespace {

// Each point's intensity is multiplied by scale and its third field is set to false. For example,
// a scale of 3 turns 10.5 into 31.5.
nolda::Spectrum spectrumOf(std::initializer_list<std::pair<double, float>> points, double scale)
{
    nolda::Spectrum spectrum;
    nolda::Spectrum::Points list;
    for (const auto& point : points)
        list.push_back(nolda::SpectrumPoint{point.first, point.second * float(scale), false});
    spectrum.setPoints(list);
    return spectrum;
}

}  // namespace

QString writeDriftTimeDocument(const QString& path)
{
    nolda::Acquisition acquisition;
    acquisition.setName("C:/data/waters_im_run.raw");
    acquisition.setDevice(nolda::Device::WatersQTof);
    acquisition.setMode(nolda::Mode::MSE);

    nolda::ScanGroup group;
    group.setId(1);
    group.setType(nolda::ScanGroupType::ChunkImLowEnergyMS);
    // The chunk for bin b has index b and 0.5*b for both values, so bins 1 to 4 give 0.5, 1.0, 1.5
    // and 2.0.
    for (int bin = 1; bin <= 4; ++bin)
        group.addChunk(nolda::ScanGroupChunk(bin, nolda::ChunkType::IM, 0.5 * bin, 0.5 * bin));
    int id = 0;
    // 3 frames of 4 bins make 12 scans with ids 1 to 12. The frames start at 0, 0.25 and 0.5, and
    // only frame 2 is negative.
    for (int frame = 0; frame < 3; ++frame)
        for (int bin = 1; bin <= 4; ++bin) {
            auto scan = std::make_unique<nolda::MSScan>();
            scan->setId(++id);
            scan->setStartTime(0.25 * frame);
            scan->setMassSpecPos(1);
            scan->setChunkIndex(bin);
            scan->setPolarity(frame == 2 ? nolda::Polarity::Negative : nolda::Polarity::Positive);
            // The scale is bin+frame. Frame 1, bin 2 gives scale 3, so its intensities are 31.5,
            // 3000 and 60.
            scan->setSpectrum(spectrumOf({{300.25, 10.5f}, {500.125, 1000.f}, {750.0625, 20.f}}, bin + frame));
            // Only scan 6 (frame 1, bin 2, since id 4+2) gets a child: MS/MS scan 100 in the same
            // bin, at 0.26.
            if (frame == 1 && bin == 2) {
                auto fragment = std::make_unique<nolda::MSMSScan>();
                fragment->setId(100);
                fragment->setStartTime(0.26);
                fragment->setMassSpecPos(2);
                fragment->setPolarity(nolda::Polarity::Positive);
                fragment->setChunkIndex(bin);
                fragment->setPrecursor(500.125, 3.0);
                fragment->setCollisionEnergy(27.5);
                fragment->setActivation(nolda::Activation::HCD);
                fragment->setSpectrum(spectrumOf({{120.5, 5.f}, {250.75, 80.f}}, 1));
                // scan.get() stays valid here because the unique_ptr still owns the scan until
                // group.addScan takes it below.
                fragment->setParent(scan.get());
                scan->addChild(std::move(fragment));
            }
            group.addScan(std::move(scan));
        }
    acquisition.appendScanGroup(std::move(group));

    nolda::UVScanGroup uv(1);
    // Two UV scans at 0.1 and 0.2, each with points at 254 and 280 whose values grow with i.
    for (int i = 1; i <= 2; ++i) {
        nolda::UVScan scan;
        scan.setId(i);
        scan.setTime(0.1 * i);
        scan.addPoint(254.f, 3.5f * i);
        scan.addPoint(280.f, 1.25f * i);
        uv.addScan(scan);
    }
    acquisition.appendUVScanGroup(uv);
    nolda::Trace trace;
    trace.setName("FLR 1");
    trace.addPoint(0.0, 1.5f);
    trace.addPoint(0.5, 2.5f);
    // One fluorescence acquisition named "FLR" holding the single trace "FLR 1" with two points.
    nolda::TraceAcquisition fluorescence;
    fluorescence.setName("FLR");
    fluorescence.appendTrace(trace);
    acquisition.setFluo(fluorescence);

    orvo::SQLExporter exporter;
    // A failed export marks the test as failed, but the path is still returned.
    EXPECT_TRUE(exporter.exportAcquisition(acquisition, path, false, "doc_test_fixture", {}, {}));
    return path;
}

}  // namespace doctest
