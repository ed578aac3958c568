/*
 * Reads an exported mzML file back through OpenMS and checks its indexed wrapper directly. openMs
 * finds a tool on PATH and runs it. readWithOpenMs has FileConverter rewrite the file into a
 * scratch folder, then streams that rewrite with QXmlStreamReader and builds one ReadBackSpectrum
 * per <spectrum> element from its cvParams, precursor and binary arrays as they arrive. Array-type
 * and precision cvParams are kept in two variables, and the next <binary> element uses them to
 * decode and place its values. indexProblems works on the raw bytes of the original file, not the
 * rewrite: it recomputes the SHA-1 and follows each offset.
 */
#include "openms_readback.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <cstring>

namespace doctest {

testsupport::ProcessResult openMs(const QString& tool, const QStringList& args)
{
    // The tool is looked up on PATH. When it is absent, the failure is recorded and a default
    // ProcessResult is returned, so the callers' output checks cannot pass.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        ADD_FAILURE() << "OpenMS's " << tool.toStdString()
                      << " is not installed; scripts/test-deps.sh installs it (Debian package topp)";
        return {};
    }
    return testsupport::runProgram(program, args);
}

namespace {

// Decodes a base64 array of Value elements and widens each to double; memcpy reads each element
// from a byte offset that may be unaligned. Trailing bytes short of a whole element are dropped:
// 20 bytes give 2 doubles or 5 floats.
template <typename Value>
std::vector<double> decodeArray(const QByteArray& base64)
{
    const QByteArray bytes = QByteArray::fromBase64(base64);
    std::vector<double> values(bytes.size() / sizeof(Value));
    for (size_t i = 0; i < values.size(); ++i) {
        Value value;
        std::memcpy(&value, bytes.constData() + i * sizeof(Value), sizeof(Value));
        values[i] = value;
    }
    return values;
}

double numberAttribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(name).toString().toDouble();
}

// The cvParams that matter here, wherever they sit in the spectrum.
void readCvParam(const QXmlStreamReader& xml, ReadBackSpectrum& spectrum, QString& arrayType, bool& doubles)
{
    // Only the accession decides what happens. Most terms set a field of the spectrum; the
    // array-type and precision terms instead update arrayType and doubles, which the next <binary>
    // element reads.
    const QString accession = xml.attributes().value("accession").toString();
    if (accession == "MS:1000511")
        spectrum.msLevel = int(numberAttribute(xml, "value"));
    else if (accession == "MS:1000127")
        spectrum.centroid = true;
    else if (accession == "MS:1000130")
        spectrum.polarity = "+";
    else if (accession == "MS:1000129")
        spectrum.polarity = "-";
    else if (accession == "MS:1000016")
        spectrum.retentionTimeSeconds =
            numberAttribute(xml, "value") * (xml.attributes().value("unitName") == QLatin1String("minute") ? 60 : 1);
    else if (accession == "MS:1002815" || accession == "MS:1002476") {
        spectrum.mobilityAccession = accession;
        spectrum.mobility = numberAttribute(xml, "value");
    } else if (accession == "MS:1000827")
        spectrum.isolationTarget = numberAttribute(xml, "value");
    else if (accession == "MS:1000828")
        spectrum.lowerOffset = numberAttribute(xml, "value");
    else if (accession == "MS:1000829")
        spectrum.upperOffset = numberAttribute(xml, "value");
    else if (accession == "MS:1000045")
        spectrum.collisionEnergy = numberAttribute(xml, "value");
    else if (accession == "MS:1000133" || accession == "MS:1000422" || accession == "MS:1000044")
        spectrum.activationAccession = accession;
    else if (accession == "MS:1000514" || accession == "MS:1000515")
        arrayType = accession;
    else if (accession == "MS:1000523" || accession == "MS:1000521")
        doubles = accession == "MS:1000523";
    else if (accession == "MS:1000574")
        ADD_FAILURE() << "OpenMS wrote compressed arrays; this reader expects none";
}

}  // namespace

std::vector<ReadBackSpectrum> readWithOpenMs(const QString& mzml, const QString& scratchFolder)
{
    const QString rewritten = scratchFolder + "/openms.mzML";
    // Removing the old rewrite first means a file left by an earlier call is never read if
    // FileConverter fails to write.
    QFile::remove(rewritten);
    const testsupport::ProcessResult converted = openMs("FileConverter", {"-in", mzml, "-out", rewritten});
    EXPECT_EQ(converted.status, 0) << converted.out.toStdString() << converted.err.toStdString();

    QFile file(rewritten);
    std::vector<ReadBackSpectrum> spectra;
    // With no file, the failure is recorded and an empty vector returned, so the callers' size
    // checks fail too.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "OpenMS wrote no file";
        return spectra;
    }
    QXmlStreamReader xml(&file);
    QString arrayType;
    // Precision starts as double until a precision term says otherwise. Both states persist across
    // arrays and spectra, so each array depends on its own terms coming before its <binary>.
    bool doubles = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("spectrum")) {
            spectra.emplace_back();
            spectra.back().id = xml.attributes().value("id").toString();
        } else if (spectra.empty()) {
            continue;
        } else if (name == QLatin1String("cvParam")) {
            readCvParam(xml, spectra.back(), arrayType, doubles);
        } else if (name == QLatin1String("precursor")) {
            spectra.back().hasPrecursor = true;
            // spectrumRef is empty when the precursor element has none.
            spectra.back().precursorRef = xml.attributes().value("spectrumRef").toString();
        } else if (name == QLatin1String("binary")) {
            const QByteArray text = xml.readElementText().toLatin1();
            auto values = doubles ? decodeArray<double>(text) : decodeArray<float>(text);
            (arrayType == "MS:1000514" ? spectra.back().mz : spectra.back().intensity) = std::move(values);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return spectra;
}

QStringList indexProblems(const QString& mzml)
{
    QFile file(mzml);
    if (!file.open(QIODevice::ReadOnly))
        return {"cannot read " + mzml};
    const QByteArray bytes = file.readAll();
    QStringList problems;

    const QByteArray checksumTag = "<fileChecksum>";
    // lastIndexOf takes the final checksum tag. The SHA-1 covers everything up to and including
    // that opening tag, because the written hex sits right after it.
    const int checksumAt = bytes.lastIndexOf(checksumTag);
    const int checksumEnd = bytes.indexOf("</fileChecksum>", checksumAt);
    if (checksumAt < 0 || checksumEnd < 0)
        return {"no fileChecksum element"};
    const QByteArray written =
        bytes.mid(checksumAt + checksumTag.size(), checksumEnd - checksumAt - checksumTag.size());
    const QByteArray computed =
        QCryptographicHash::hash(bytes.left(checksumAt + checksumTag.size()), QCryptographicHash::Sha1).toHex();
    if (written != computed)
        problems << "checksum " + written + " but the file's SHA-1 is " + computed;

    const QRegularExpression listOffset("<indexListOffset>(\\d+)</indexListOffset>");
    // Searches only from the last indexListOffset tag. The captured number is a byte offset into
    // the file, and it must land on "<indexList ".
    const auto listMatch = listOffset.match(QString::fromLatin1(bytes.mid(bytes.lastIndexOf("<indexListOffset>"))));
    if (!listMatch.hasMatch() || !bytes.mid(listMatch.captured(1).toLongLong()).startsWith("<indexList "))
        problems << "indexListOffset does not point at <indexList>";

    const QRegularExpression offset("<offset idRef=\"([^\"]+)\">(\\d+)</offset>");
    // Offsets are read only from the index list onwards. Each must land on a <spectrum> start
    // whose index counts from 0 in entry order and whose id equals idRef, so the third entry must
    // point at <spectrum index="2" id="...".
    auto offsets = offset.globalMatch(QString::fromLatin1(bytes.mid(bytes.lastIndexOf("<indexList "))));
    int count = 0;
    while (offsets.hasNext()) {
        const auto match = offsets.next();
        ++count;
        const QByteArray expected =
            "<spectrum index=\"" + QByteArray::number(count - 1) + "\" id=\"" + match.captured(1).toLatin1() + "\"";
        if (!bytes.mid(match.captured(2).toLongLong()).startsWith(expected))
            problems << "offset of " + match.captured(1) + " does not point at its spectrum";
    }
    // The entries must number as many as the "<spectrum " occurrences, so a spectrum missing from
    // the index is reported even when every listed offset is right.
    if (count != bytes.count("<spectrum "))
        problems << QString("%1 index entries for %2 spectra").arg(count).arg(bytes.count("<spectrum "));
    return problems;
}

}  // namespace doctest
