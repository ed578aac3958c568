/*
 * Turns an acquisition's scans and points into indexed mzML text, written through an OutputFile.
 * Calls must come in order: writeHeader once, writeSpectrum for each scan, then writeFooter. This
 * is because the footer's index is built from the byte offsets that writeSpectrum records in
 * offsets_, and its checksum covers everything written before it. Each step builds text in the
 * shared text_ buffer and the append helpers add to it, except that appendArray sends the buffered
 * text and the encoded array to the file in the middle of a spectrum. Offsets are read from the
 * OutputFile's byte count, so nothing else may write to that file between these calls.
 */
#include "tools/doc/mzml_writer.h"

#include "tools/doc/number_text.h"
#include "tools/doc/xml_text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <type_traits>

namespace doctool {

namespace {

// Emits a term that carries its meaning by being present, with an empty value attribute and no
// unit attributes.
void cvParam(std::string& out, const char* indent, const CvTerm& term)
{
    out += indent;
    out += "<cvParam cvRef=\"MS\" accession=\"";
    out += term.accession;
    out += "\" name=\"";
    out += term.name;
    out += "\" value=\"\"/>\n";
}

// Emits a term with a value and, when unit is given, its three unit attributes; for example,
// msLevel 2 gives value="2" and no unit attributes.
template <typename Value>
void cvParam(std::string& out, const char* indent, const CvTerm& term, Value value, const UnitTerm* unit = nullptr)
{
    out += indent;
    out += "<cvParam cvRef=\"MS\" accession=\"";
    out += term.accession;
    out += "\" name=\"";
    out += term.name;
    out += "\" value=\"";
    // Chosen at compile time: only a std::string value is escaped as text, so callers wrap text in
    // std::string, and every other Value type needs an appendNumber overload.
    if constexpr (std::is_same_v<Value, std::string>)
        appendEscaped(out, value);
    else
        appendNumber(out, value);
    out += '"';
    if (unit) {
        out += " unitCvRef=\"";
        out += unit->cvRef;
        out += "\" unitAccession=\"";
        out += unit->accession;
        out += "\" unitName=\"";
        out += unit->name;
        out += '"';
    }
    out += "/>\n";
}

// Free text that has no vocabulary term; the value is escaped but the name is appended as given,
// so names must be plain literals that need no escaping.
void userParam(std::string& out, const char* indent, const char* name, const std::string& value)
{
    out += indent;
    out += "<userParam name=\"";
    out += name;
    out += "\" value=\"";
    appendEscaped(out, value);
    out += "\" type=\"xsd:string\"/>\n";
}

// file:// URI of the folder holding `path`; only the characters XML needs escaped are escaped.
std::string folderUri(const std::string& path)
{
    return "file://" + QFileInfo(QString::fromStdString(path)).absoluteDir().absolutePath().toStdString();
}

std::string fileName(const std::string& path)
{
    // The last path component only, for the sourceFile name attribute.
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

// A spectrum's id: the row id of its scan, so that a spectrum leads back to the document.
void appendSpectrumId(std::string& out, int64_t scanId)
{
    // For scan 42 this gives spectrum=42; the spectrum id, a precursor's spectrumRef and the index
    // idRef all come from here, so they always match.
    out += "spectrum=";
    appendNumber(out, scanId);
}

}  // namespace

// The encoder and the compression term written by appendArray both follow options.zlib, so the
// term describes the bytes actually written.
MzmlWriter::MzmlWriter(OutputFile& out, const MzmlOptions& options)
    : out_(out), options_(options), encoder_(options.zlib)
{
}

// Writes everything up to and including the opening spectrumList tag in one piece. spectrumCount
// becomes the count attribute and is written before any spectrum, so it comes from the caller
// rather than from spectraWritten().
void MzmlWriter::writeHeader(const RunDescription& run, int64_t spectrumCount)
{
    // Kept for appendScan, which picks the mobility term for each scan from the run's kind.
    mobilityKind_ = run.mobilityKind;
    std::string& t = text_;
    t.clear();
    t += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<indexedmzML xmlns=\"http://psi.hupo.org/ms/mzml\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://psi.hupo.org/ms/mzml http://psidev.info/files/ms/mzML/xsd/mzML1.1.2_idx.xsd\">\n"
         "  <mzML xmlns=\"http://psi.hupo.org/ms/mzml\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://psi.hupo.org/ms/mzml http://psidev.info/files/ms/mzML/xsd/mzML1.1.0.xsd\" "
         "version=\"1.1.0\">\n"
         "    <cvList count=\"2\">\n"
         "      <cv id=\"MS\" fullName=\"Proteomics Standards Initiative Mass Spectrometry Ontology\" "
         "version=\"4.1.28\" URI=\"https://raw.githubusercontent.com/HUPO-PSI/psi-ms-CV/master/psi-ms.obo\"/>\n"
         "      <cv id=\"UO\" fullName=\"Unit Ontology\" version=\"09:04:2014\" "
         "URI=\"https://raw.githubusercontent.com/bio-ontology-research-group/unit-ontology/master/unit.obo\"/>\n"
         "    </cvList>\n"
         "    <fileDescription>\n"
         "      <fileContent>\n";
    // The file content lists both spectrum types, whatever levels the run actually holds.
    cvParam(t, "        ", cv::ms1Spectrum);
    cvParam(t, "        ", cv::msnSpectrum);
    t += "      </fileContent>\n"
         "      <sourceFileList count=\"1\">\n"
         "        <sourceFile id=\"lcms_document\" name=\"";
    // The document path is split: its file name goes here, and its folder goes into location as a
    // URI.
    appendEscaped(t, fileName(run.documentPath));
    t += "\" location=\"";
    appendEscaped(t, folderUri(run.documentPath));
    t += "\">\n";
    cvParam(t, "          ", cv::spectrumIdentifierFormat);
    userParam(t, "          ", "file format", "LC/MS document (SQLite)");
    // VENTREL_VERSION is joined to the surrounding literals by string-literal concatenation, so it
    // must expand to a string literal.
    t += "        </sourceFile>\n"
         "      </sourceFileList>\n"
         "    </fileDescription>\n"
         "    <softwareList count=\"1\">\n"
         "      <software id=\"ventrel_doc\" version=\"" VENTREL_VERSION "\">\n";
    cvParam(t, "        ", cv::customSoftware, std::string("ventrel-doc"));
    t += "      </software>\n"
         "    </softwareList>\n"
         "    <instrumentConfigurationList count=\"1\">\n"
         "      <instrumentConfiguration id=\"instrument\">\n";
    // The model term is derived from the device text; the raw text is also kept as a userParam
    // whenever there is any.
    cvParam(t, "        ", instrumentModelTerm(run.acquisition.device));
    if (!run.acquisition.device.empty())
        userParam(t, "        ", "device", run.acquisition.device);
    t += "      </instrumentConfiguration>\n"
         "    </instrumentConfigurationList>\n"
         "    <dataProcessingList count=\"1\">\n"
         "      <dataProcessing id=\"ventrel_doc_export\">\n"
         "        <processingMethod order=\"0\" softwareRef=\"ventrel_doc\">\n";
    cvParam(t, "          ", cv::conversionToMzml);
    t += "        </processingMethod>\n"
         "      </dataProcessing>\n"
         "    </dataProcessingList>\n"
         "    <run id=\"acquisition_";
    // The run id is acquisition_ followed by the document's acquisition id, for example
    // acquisition_3.
    appendNumber(t, run.acquisition.id);
    t += "\" defaultInstrumentConfigurationRef=\"instrument\" defaultSourceFileRef=\"lcms_document\">\n";
    userParam(t, "      ", "acquisition name", run.acquisition.name);
    t += "      <spectrumList count=\"";
    appendNumber(t, spectrumCount);
    t += "\" defaultDataProcessingRef=\"ventrel_doc_export\">\n";
    // Written before any spectrum, so the first offset that writeSpectrum reads starts right after
    // the spectrumList tag.
    out_.write(t);
    // A negative count reserves nothing: -1 becomes 0 rather than a huge size_t.
    offsets_.reserve(static_cast<size_t>(std::max<int64_t>(spectrumCount, 0)));
}

// Records the spectrum's offset, then builds its text: description, scan, any precursor, and the
// two binary arrays. The index attribute is the spectrum's 0-based position in the order of calls,
// so the first spectrum is index 0 whatever its scan id.
void MzmlWriter::writeSpectrum(const ScanRecord& scan, const SpectrumPoints& points)
{
    std::string& t = text_;
    t.clear();
    const std::string_view indent = "        ";
    // The index points at the element's '<', past the indentation.
    offsets_.emplace_back(scan.id, out_.offset() + indent.size());
    t += indent;
    t += "<spectrum index=\"";
    // The pair was just added, so size() minus 1 is this spectrum's position.
    appendNumber(t, static_cast<int64_t>(offsets_.size()) - 1);
    t += "\" id=\"";
    appendSpectrumId(t, scan.id);
    t += "\" defaultArrayLength=\"";
    // The array length comes from the m/z vector; appendDescription reads intensity at every m/z
    // index, so intensity must be at least as long.
    appendNumber(t, static_cast<uint64_t>(points.mz.size()));
    t += "\">\n";
    appendDescription(scan, points);
    appendScan(scan);
    if (scan.precursor)
        appendPrecursor(*scan.precursor);
    t += "          <binaryDataArrayList count=\"2\">\n";
    // m/z is declared float64 and intensity float32, matching the double and float vectors of
    // SpectrumPoints; appendArray writes each encoded string to the file directly.
    appendArray(encoder_.encode(points.mz.data(), points.mz.size()), cv::float64, cv::mzArray, cv::mz);
    appendArray(encoder_.encode(points.intensity.data(), points.intensity.size()), cv::float32, cv::intensityArray,
                cv::detectorCounts);
    t += "          </binaryDataArrayList>\n"
         "        </spectrum>\n";
    // After appendArray, text_ holds only the intensity array's closing tags plus these, so this
    // write completes the spectrum.
    out_.write(t);
}

// Writes the level, spectrum type, peak mode and polarity terms, then summary values from one pass
// over the points. An msLevel of 2 or more makes an MSn spectrum, and the profile option applies
// to every spectrum of the run. A polarity other than + or - writes no polarity term, and a
// spectrum with no points gets no summary values.
void MzmlWriter::appendDescription(const ScanRecord& scan, const SpectrumPoints& points)
{
    std::string& t = text_;
    const char* indent = "          ";
    cvParam(t, indent, cv::msLevel, scan.msLevel);
    cvParam(t, indent, scan.msLevel > 1 ? cv::msnSpectrum : cv::ms1Spectrum);
    cvParam(t, indent, options_.profile ? cv::profileSpectrum : cv::centroidSpectrum);
    if (scan.polarity == "+")
        cvParam(t, indent, cv::positiveScan);
    else if (scan.polarity == "-")
        cvParam(t, indent, cv::negativeScan);
    if (points.mz.empty())
        return;
    // The m/z values need not be sorted, since lowest and highest are found by comparison. The
    // base peak is the first point with the largest intensity, because only a strictly larger one
    // replaces it: intensities 5, 9, 9 give index 1.
    size_t basePeak = 0;
    double total = 0;
    double lowest = points.mz.front();
    double highest = points.mz.front();
    for (size_t i = 0; i < points.mz.size(); ++i) {
        total += points.intensity[i];
        if (points.intensity[i] > points.intensity[basePeak])
            basePeak = i;
        lowest = std::min(lowest, points.mz[i]);
        highest = std::max(highest, points.mz[i]);
    }
    cvParam(t, indent, cv::basePeakMz, points.mz[basePeak], &cv::mz);
    // Cast so the template writes the float intensity through the double overload of appendNumber.
    cvParam(t, indent, cv::basePeakIntensity, double(points.intensity[basePeak]), &cv::detectorCounts);
    // The total is the plain sum of the intensities, written without a unit.
    cvParam(t, indent, cv::totalIonCurrent, total);
    cvParam(t, indent, cv::lowestObservedMz, lowest, &cv::mz);
    cvParam(t, indent, cv::highestObservedMz, highest, &cv::mz);
}

// Each spectrum gets exactly one scan, marked as not combined, with its start time in minutes and
// any mobility value.
void MzmlWriter::appendScan(const ScanRecord& scan)
{
    std::string& t = text_;
    t += "          <scanList count=\"1\">\n";
    cvParam(t, "            ", cv::noCombination);
    t += "            <scan>\n";
    const char* indent = "              ";
    cvParam(t, indent, cv::scanStartTime, scan.timeMinutes, &cv::minute);
    // A scan without a mobility value writes neither mobility term; with one, the run's kind
    // stored by writeHeader decides between inverse reduced mobility and drift time.
    if (scan.mobility) {
        if (mobilityKind_ == MobilityKind::InverseReducedMobility)
            cvParam(t, indent, cv::inverseReducedMobility, *scan.mobility, &cv::voltSecondPerSquareCentimeter);
        else
            cvParam(t, indent, cv::driftTime, *scan.mobility, &cv::millisecond);
    }
    t += "            </scan>\n"
         "          </scanList>\n";
}

// Writes one precursor: a reference to the parent spectrum when its id is known, the isolation
// window and selected ion when the m/z is known, and the activation.
void MzmlWriter::appendPrecursor(const PrecursorRecord& precursor)
{
    std::string& t = text_;
    t += "          <precursorList count=\"1\">\n"
         "            <precursor";
    // A parent id of 0 means no known parent, so spectrumRef is left out; otherwise it names the
    // parent's spectrum id in the same spectrum=ID form.
    if (precursor.parentScanId != 0) {
        t += " spectrumRef=\"";
        appendSpectrumId(t, precursor.parentScanId);
        t += '"';
    }
    t += ">\n";
    // A precursor m/z of 0 means the document does not know it: no window and no selected ion then.
    if (precursor.mz > 0)
        appendIsolation(precursor);
    t += "              <activation>\n";
    const char* indent = "                ";
    const CvTerm method = activationTerm(precursor.activation);
    // When the method term stands on its own, or there is no activation text, the term is written
    // without a value; otherwise the document's activation text becomes the term's value, so it is
    // kept.
    if (hasOwnTerm(method) || precursor.activation.empty())
        cvParam(t, indent, method);
    else
        cvParam(t, indent, method, precursor.activation);
    // A collision energy of 0 is treated as unknown and left out.
    if (precursor.collisionEnergy != 0)
        cvParam(t, indent, cv::collisionEnergy, precursor.collisionEnergy, &cv::electronvolt);
    t += "              </activation>\n"
         "            </precursor>\n"
         "          </precursorList>\n";
}

// Writes the isolation window around the precursor m/z and the selected ion at that same m/z. The
// offsets are distances from the target and appear only for a window with width: m/z 500 in a
// window from 498 to 503 gives a lower offset of 2 and an upper offset of 3.
void MzmlWriter::appendIsolation(const PrecursorRecord& precursor)
{
    std::string& t = text_;
    t += "              <isolationWindow>\n";
    const char* indent = "                ";
    cvParam(t, indent, cv::isolationTarget, precursor.mz, &cv::mz);
    if (precursor.windowHigh > precursor.windowLow) {
        cvParam(t, indent, cv::isolationLowerOffset, precursor.mz - precursor.windowLow, &cv::mz);
        cvParam(t, indent, cv::isolationUpperOffset, precursor.windowHigh - precursor.mz, &cv::mz);
    }
    t += "              </isolationWindow>\n"
         "              <selectedIonList count=\"1\">\n"
         "                <selectedIon>\n";
    cvParam(t, "                  ", cv::selectedIonMz, precursor.mz, &cv::mz);
    t += "                </selectedIon>\n"
         "              </selectedIonList>\n";
}

// Writes one binary array: its encoded byte length, type, compression and array terms, then the
// encoded text. The text built so far goes to the file first and the encoded array right after it.
// text_ is then cleared and holds only the closing tags, which the caller's next write delivers.
void MzmlWriter::appendArray(const std::string& encoded, const CvTerm& type, const CvTerm& array, const UnitTerm& unit)
{
    std::string& t = text_;
    t += "            <binaryDataArray encodedLength=\"";
    appendNumber(t, static_cast<uint64_t>(encoded.size()));
    t += "\">\n";
    const char* indent = "              ";
    cvParam(t, indent, type);
    cvParam(t, indent, options_.zlib ? cv::zlibCompression : cv::noCompression);
    // The empty std::string selects the text branch, giving an empty value but still the unit
    // attributes.
    cvParam(t, indent, array, std::string(), &unit);
    t += "              <binary>";
    // The array goes to the file straight from the encoder: one copy less of most of the file.
    out_.write(t);
    out_.write(encoded);
    // Without this clear, the spectrum's text would be written a second time together with the
    // closing tags.
    t.clear();
    t += "</binary>\n"
         "            </binaryDataArray>\n";
}

// Closes the run, then writes the spectrum index from offsets_ in call order, the position of that
// index, and finally the file's SHA-1.
void MzmlWriter::writeFooter()
{
    std::string& t = text_;
    t.clear();
    t += "      </spectrumList>\n"
         "    </run>\n"
         "  </mzML>\n";
    out_.write(t);
    // Read after the closing tags went in, since offset() includes buffered bytes; the 2 skips the
    // two spaces before <indexList.
    const uint64_t indexListOffset = out_.offset() + 2;  // past the indentation
    t.clear();
    t += "  <indexList count=\"1\">\n"
         "    <index name=\"spectrum\">\n";
    for (const auto& [scanId, offset] : offsets_) {
        t += "      <offset idRef=\"";
        appendSpectrumId(t, scanId);
        t += "\">";
        appendNumber(t, offset);
        t += "</offset>\n";
        // The index text is handed over once it passes 65536 characters, so a large run never
        // builds the whole index in one string.
        if (t.size() > (1 << 16)) {
            out_.write(t);
            t.clear();
        }
    }
    t += "    </index>\n"
         "  </indexList>\n"
         "  <indexListOffset>";
    appendNumber(t, indexListOffset);
    t += "</indexListOffset>\n"
         "  <fileChecksum>";
    // Everything up to <fileChecksum> must be written before sha1Hex is called, because sha1Hex
    // flushes and hashes all bytes written so far.
    out_.write(t);
    // The checksum covers the file up to and including the opening tag of its own element.
    t = out_.sha1Hex() + "</fileChecksum>\n</indexedmzML>\n";
    out_.write(t);
}

}  // namespace doctool
