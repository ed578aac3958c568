// ventrel-doc mzml on a document of every input kind, read back by OpenMS: every spectrum with its
// level, time, polarity, points, mobility and precursor as the document holds them; the index and the
// checksum checked byte by byte.
#include "doc_fixtures.h"
#include "openms_readback.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <map>

namespace {

using doctest::DocumentKind;
using doctest::ReadBackSpectrum;
using doctest::ventrelDoc;
using testsupport::queryRows;
using testsupport::queryValue;

// What a spectrum should say, read from the document with plain SQL.
struct ExpectedSpectrum {
    // "spectrum=" followed by the scan id, the form the read-back spectrum id must take.
    QString id;
    int msLevel = 0;
    // Taken from scans.time and compared as seconds after multiplying by 60.
    double minutes = 0;
    // Raw scans.polarity text; only "+" and "-" are expected to reach the mzML.
    QString polarity;
    // Type of the scan's chunk, or empty when the scan has no matching chunk row; only "IM" leads
    // to a mobility check.
    QString chunkType;
    double chunkMin = 0, chunkMax = 0;
    // True when msms_scandata has a row for the scan.
    bool msms = false;
    double precursorMz = 0, collisionEnergy = 0, widthMin = 0, widthMax = 0;
    // Id of the parent scan, or 0 when there is none or when parent_scan_id names no scan.
    qint64 parent = 0;
    QString activation;
    // Filled from ms_specdata in its id order.
    std::vector<double> mz, intensity;
};

// Builds the expected spectra of one acquisition ordered by time and then scan id. The read-back
// spectra are matched by position, so the mzML must list them in that order.
std::vector<ExpectedSpectrum> expectedSpectra(const QString& document, int acquisition)
{
    std::map<qint64, ExpectedSpectrum*> byId;
    std::vector<ExpectedSpectrum> spectra;
    // Each real column is printed with 17 significant digits, so the text turns back into the
    // exact stored double. The LEFT JOINs keep scans that have no chunk, no MS/MS data or no
    // resolvable parent.
    const QStringList rows = queryRows(
        document,
        "SELECT s.id, printf('%!.17g', s.time), s.mass_spec_pos, s.polarity, ifnull(c.type, ''), "
        "printf('%!.17g', c.min), printf('%!.17g', c.max), m.scan_id IS NOT NULL, printf('%!.17g', m.precursor_mz), "
        "ifnull(p.id, 0), printf('%!.17g', m.collision_energy), ifnull(m.activation, ''), "
        "printf('%!.17g', m.precursor_width_min), printf('%!.17g', m.precursor_width_max) "
        "FROM scans s JOIN scan_groups g ON g.id = s.scan_group_id "
        "LEFT JOIN scan_group_chunks c ON c.scan_group_id = s.scan_group_id AND c.chunk_index = "
        "s.scan_group_chunk_index "
        "LEFT JOIN msms_scandata m ON m.scan_id = s.id LEFT JOIN scans p ON p.id = m.parent_scan_id "
        "WHERE g.acquisition_id = " +
            QString::number(acquisition) + " ORDER BY s.time, s.id");
    spectra.reserve(rows.size());
    for (const QString& row : rows) {
        // Fields come in the SELECT's column order, split on the '|' that queryRows puts between
        // columns.
        const QStringList f = row.split('|');
        ExpectedSpectrum s;
        s.id = "spectrum=" + f[0];
        s.minutes = f[1].toDouble();
        s.msLevel = f[2].toInt();
        s.polarity = f[3];
        s.chunkType = f[4];
        s.chunkMin = f[5].toDouble();
        s.chunkMax = f[6].toDouble();
        // The IS NOT NULL test prints as 1 or 0.
        s.msms = f[7] == "1";
        s.precursorMz = f[8].toDouble();
        s.parent = f[9].toLongLong();
        s.collisionEnergy = f[10].toDouble();
        s.activation = f[11];
        s.widthMin = f[12].toDouble();
        s.widthMax = f[13].toDouble();
        spectra.push_back(s);
    }
    // The map is filled only after the last push_back, so no reallocation moves the pointers into
    // spectra. mid(9) drops the nine characters of "spectrum=", so "spectrum=42" gives back 42.
    for (ExpectedSpectrum& s : spectra)
        byId[s.id.mid(9).toLongLong()] = &s;
    // Points of every acquisition are read in ms_specdata id order. A row whose scan_id is not a
    // spectrum of this acquisition finds no entry in byId and is dropped.
    for (const QString& row : queryRows(
             document, "SELECT scan_id, printf('%!.17g', mz), printf('%!.17g', signal) FROM ms_specdata ORDER BY id")) {
        const QStringList f = row.split('|');
        // count() is checked first because operator[] would insert a null pointer for an unknown
        // id.
        if (ExpectedSpectrum* s = byId.count(f[0].toLongLong()) ? byId[f[0].toLongLong()] : nullptr) {
            s->mz.push_back(f[1].toDouble());
            s->intensity.push_back(f[2].toDouble());
        }
    }
    return spectra;
}

void expectSameSpectrum(const ReadBackSpectrum& read, const ExpectedSpectrum& expected, bool bruker)
{
    SCOPED_TRACE(expected.id.toStdString());
    EXPECT_EQ(read.id, expected.id);
    EXPECT_EQ(read.msLevel, expected.msLevel);
    // Document times are minutes and the reader gives seconds: 0.5 min must read back as 30 s,
    // within 1e-6.
    EXPECT_NEAR(read.retentionTimeSeconds, expected.minutes * 60, 1e-6);
    // An export without --profile must mark every spectrum centroided.
    EXPECT_TRUE(read.centroid);
    // Any other polarity text, empty included, must leave the spectrum without a polarity term.
    EXPECT_EQ(read.polarity, expected.polarity == "+" || expected.polarity == "-" ? expected.polarity : QString());
    // Arrays must match exactly, element by element, which the 17-digit SQL text makes possible.
    EXPECT_EQ(read.mz, expected.mz);
    EXPECT_EQ(read.intensity, expected.intensity);

    if (expected.chunkType == "IM") {
        // Which of the two mobility terms is expected depends only on whether the device name
        // starts with Bruker.
        EXPECT_EQ(read.mobilityAccession, bruker ? "MS:1002815" : "MS:1002476");
        ASSERT_TRUE(read.mobility);
        // OpenMS writes the value back with 15 significant digits.
        const double mobility = bruker ? 1.0 / expected.chunkMax : expected.chunkMax;
        // For a chunk upper end of 0.8, a Bruker document expects 1.25 and any other expects 0.8.
        // The tolerance scales with the value.
        EXPECT_NEAR(*read.mobility, mobility, 1e-13 * mobility);
    } else {
        // Scans outside an IM chunk must carry no mobility value at all.
        EXPECT_FALSE(read.mobility);
    }

    // The precursor element must appear exactly for the scans that have an msms_scandata row.
    EXPECT_EQ(read.hasPrecursor, expected.msms);
    if (!expected.msms)
        return;
    // A parent that resolves to a scan must be referenced by its spectrum id; without one,
    // spectrumRef must be empty.
    EXPECT_EQ(read.precursorRef, expected.parent ? "spectrum=" + QString::number(expected.parent) : QString());
    // A precursor m/z of 0 is "unknown": no isolation window then.
    EXPECT_EQ(read.isolationTarget.has_value(), expected.precursorMz > 0);
    EXPECT_EQ(read.isolationTarget.value_or(0), expected.precursorMz);
    // Offsets are checked only for a real window, with a lower bound above 0 and an upper bound
    // above the lower. A target of 500 with bounds 499 and 501.5 must give offsets 1 and 1.5.
    if (expected.widthMax > expected.widthMin && expected.widthMin > 0) {
        ASSERT_TRUE(read.lowerOffset && read.upperOffset);
        EXPECT_NEAR(*read.lowerOffset, expected.precursorMz - expected.widthMin, 1e-9);
        EXPECT_NEAR(*read.upperOffset, expected.widthMax - expected.precursorMz, 1e-9);
    }
    // An absent collision energy compares as 0, so a stored 0 and a missing term are treated
    // alike.
    EXPECT_EQ(read.collisionEnergy.value_or(0), expected.collisionEnergy);
    // Only CID and HCD get their own accessions; any other text, empty included, expects the third
    // one.
    const QString activation = expected.activation == "CID"   ? "MS:1000133"
                               : expected.activation == "HCD" ? "MS:1000422"
                                                              : "MS:1000044";
    EXPECT_EQ(read.activationAccession, activation);
}

// Compares OpenMS's reading of mzml with the rows of one acquisition of the document, spectrum by
// spectrum in order. acquisition defaults to 1 for single-acquisition documents.
void expectReadBackByOpenMs(const QString& document, const QString& mzml, const QString& folder, int acquisition = 1)
{
    const std::vector<ExpectedSpectrum> expected = expectedSpectra(document, acquisition);
    // An empty acquisition would let the size check pass trivially.
    ASSERT_FALSE(expected.empty());
    const std::vector<ReadBackSpectrum> read = doctest::readWithOpenMs(mzml, folder);
    ASSERT_EQ(read.size(), expected.size());
    // The device is read per acquisition, so each acquisition of a merged document gets its own
    // expected mobility form.
    const bool bruker =
        queryValue(document, "SELECT device FROM acquisitions WHERE id = " + QString::number(acquisition))
            .startsWith("Bruker");
    for (size_t i = 0; i < read.size(); ++i)
        expectSameSpectrum(read[i], expected[i], bruker);
}

class MzmlOnEveryKind : public testing::TestWithParam<DocumentKind> {};

TEST_P(MzmlOnEveryKind, OpenMsReadsEverySpectrumBack)
{
    QTemporaryDir folder;
    const QString document = GetParam().make(folder.path());
    const QString mzml = folder.filePath("out.mzML");
    const testsupport::ProcessResult exported = ventrelDoc({"mzml", document, mzml});
    ASSERT_EQ(exported.status, 0) << doctest::describe(exported);
    // Counts over the whole document hold here because each kind has one acquisition.
    const QString spectra = queryValue(document, "SELECT count(*) FROM scans");
    // The export's one-line report must name acquisition 1 and give exactly these counts.
    EXPECT_EQ(exported.out, "wrote " + mzml + ": acquisition 1, " + spectra + " spectra, " +
                                queryValue(document, "SELECT count(*) FROM ms_specdata") + " points\n");

    // Checks the offsets and checksum by hand before OpenMS does, so a wrong offset is reported
    // with its spectrum id.
    EXPECT_EQ(doctest::indexProblems(mzml), QStringList());
    // With -i, FileInfo checks the index against the file and prints the number of spectra it
    // found.
    const testsupport::ProcessResult index = doctest::openMs("FileInfo", {"-in", mzml, "-i"});
    EXPECT_TRUE(index.out.contains("Found a valid indexed mzML XML File with " + spectra + " spectra"))
        << index.out.toStdString();
    // With -v, FileInfo checks the file against the mzML 1.1.0 schema.
    const testsupport::ProcessResult schema = doctest::openMs("FileInfo", {"-in", mzml, "-v"});
    EXPECT_TRUE(
        schema.out.contains("Validating mzML file against XML schema version 1.1.0\nSuccess - the file is valid!"))
        << schema.out.toStdString();
    expectReadBackByOpenMs(document, mzml, folder.path());
}

INSTANTIATE_TEST_SUITE_P(Kinds, MzmlOnEveryKind, testing::ValuesIn(doctest::documentKinds()),
                         [](const testing::TestParamInfo<DocumentKind>& info) { return info.param.name; });

TEST(Mzml, ZlibCompressedArraysReadBackTheSame)
{
    QTemporaryDir folder;
    const QString document = doctest::documentKind("TimsTofDiaPasef").make(folder.path());
    const QString mzml = folder.filePath("zlib.mzML");
    // --zlib must write the compression term into ventrel-doc's own file. FileConverter rewrites
    // the arrays, and readCvParam fails the test if they come back compressed, so the values are
    // still compared exactly.
    ASSERT_EQ(ventrelDoc({"mzml", "--zlib", document, mzml}).status, 0);
    EXPECT_TRUE(testsupport::readTextFile(mzml).contains("MS:1000574"));
    EXPECT_EQ(doctest::indexProblems(mzml), QStringList());
    expectReadBackByOpenMs(document, mzml, folder.path());
}

TEST(Mzml, ProfileSpectraWhenAsked)
{
    QTemporaryDir folder;
    const QString document = doctest::documentKind("CsvSpectra").make(folder.path());
    const QString mzml = folder.filePath("profile.mzML");
    // --profile may follow the paths and must leave every spectrum without the centroid term.
    ASSERT_EQ(ventrelDoc({"mzml", document, mzml, "--profile"}).status, 0);
    const std::vector<ReadBackSpectrum> read = doctest::readWithOpenMs(mzml, folder.path());
    ASSERT_FALSE(read.empty());
    for (const ReadBackSpectrum& spectrum : read)
        EXPECT_FALSE(spectrum.centroid) << spectrum.id.toStdString();
}

TEST(Mzml, OneAcquisitionOfAMergedDocument)
{
    QTemporaryDir folder;
    const QString first = doctest::documentKind("CsvSpectra").make(folder.path());
    const QString second = doctest::writeDriftTimeDocument(folder.filePath("im.db"));
    const QString merged = folder.filePath("merged.db");
    doctest::convert({"SQLITE_MERGE", first, second, merged});
    const QString mzml = folder.filePath("second.mzML");

    // Without --acquisition, a document with two acquisitions is refused with status 1 and an
    // exact message listing its ids.
    const testsupport::ProcessResult unchosen = ventrelDoc({"mzml", merged, mzml});
    EXPECT_EQ(unchosen.status, 1);
    EXPECT_EQ(unchosen.err.toStdString(), "ventrel-doc: " + merged.toStdString() +
                                              ": holds 2 acquisitions (ids 1, 2); choose one with --acquisition ID\n");
    // An unknown id is refused the same way, naming the ids that do exist.
    const testsupport::ProcessResult missing = ventrelDoc({"mzml", merged, mzml, "--acquisition", "3"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("has no acquisition with id 3 (its ids: 1, 2)")) << missing.err.toStdString();
    // Neither refused run may leave an output file behind.
    EXPECT_FALSE(QFileInfo::exists(mzml));

    // The --acquisition=ID form, placed before the paths, is accepted as well as the spaced one.
    const testsupport::ProcessResult chosen = ventrelDoc({"mzml", "--acquisition=2", merged, mzml});
    ASSERT_EQ(chosen.status, 0) << doctest::describe(chosen);
    // The run id carries the chosen acquisition's id.
    EXPECT_TRUE(testsupport::readTextFile(mzml).contains("<run id=\"acquisition_2\""));
    // Expected rows come from acquisition 2 of the merged document, which is the drift-time run.
    expectReadBackByOpenMs(merged, mzml, folder.path(), 2);
}

}  // namespace
