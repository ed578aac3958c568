#include "readers/text/laura_raw_converter.h"

#include "diag/log.h"
#include "platform/laura/laura_chromatogram.h"
#include "readers/text/idispatch_exception.h"

#include <QStringList>

#include <cmath>
#include <memory>

namespace orvo {

namespace {

// A measurement the server reads but from which no counts can be computed; the user can act on it,
// so unlike the server failures it is logged as an error.
struct UnusableMeasurement {
    QString message;
};

void check(HRESULT result, const char* failure)
{
    if (FAILED(result))
        throw IDispatchException(result, failure);
}

struct MethodValues {
    double runLength = 0.0;   // seconds
    double cellVolume = 0.0;  // the "Cell Volume" number / 1000
    double eluateFlowRate = 0.0;
    double scintillantFlowRate = 0.0;
};

// The number that starts the text ("500 µl" gives 500); 0 when there is none.
double leadingNumber(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? 0.0 : words.first().toDouble();
}

MethodValues readMethod(const laura::Chromatogram& chromatogram, const QString& path)
{
    unsigned methodCount = 0;
    check(chromatogram.methodCount(methodCount), "Failed to get method count");
    if (methodCount != 1)
        throw QStringLiteral("Expected 1 method, got %1").arg(methodCount);
    std::unique_ptr<laura::Method> method;
    check(chromatogram.method(0, method), "Failed to get method");

    MethodValues values;
    check(method->runLength(values.runLength), "Failed to get run length");
    std::u16string cellVolume;
    check(method->methodValue(u"Cell Volume", cellVolume), "Failed to get Method Value");
    values.cellVolume = leadingNumber(QString::fromStdU16String(cellVolume)) / 1000.0;
    check(method->eluateFlowRate(values.eluateFlowRate), "Failed to get eluate flow rate");
    check(method->scintillantFlowRate(values.scintillantFlowRate), "Failed to get scintillant flow rate");

    // Counts are divided by the cell volume: without a positive volume every count would come out
    // infinite or meaningless, so refuse the measurement instead of writing such values.
    if (!(values.cellVolume > 0.0) || !std::isfinite(values.cellVolume))
        throw UnusableMeasurement{
            QStringLiteral("Unable to compute counts for Laura file %1: its method value \"Cell Volume\" ('%2') does "
                           "not start with a positive number")
                .arg(path, QString::fromStdU16String(cellVolume))};
    return values;
}

nolda::Trace readTrace(const laura::Channel& channel, const MethodValues& method)
{
    std::u16string name;
    check(channel.name(name), "Failed to get Channel name");
    nolda::Trace trace(QString::fromStdU16String(name));
    int count = 0;
    check(channel.rawDataCount(count), "Failed to get Raw data count");
    const double flow = method.scintillantFlowRate + method.eluateFlowRate;
    for (int j = 0; j < count; ++j) {
        double raw = 0.0;
        check(channel.rawDataValue(j, raw), "Failed to get Channel");
        const double time = method.runLength / 60.0 * j / count;
        trace.addPoint(time, static_cast<float>(flow * raw / method.cellVolume));
    }
    return trace;
}

void readMeasurement(const QString& path, nolda::TraceAcquisition& radio)
{
    std::unique_ptr<laura::Chromatogram> chromatogram;
    check(laura::createChromatogram(chromatogram), "CLSID_Chromatogram instance creation");
    laura::VariantBool loaded = laura::variantFalse;
    check(chromatogram->loadFromFile(path.toStdU16String(), loaded), "Failed to load chromatogram from file");
    if (loaded != laura::variantTrue)
        throw QStringLiteral("Unable to open file %1").arg(path);

    const MethodValues method = readMethod(*chromatogram, path);

    int channelCount = 0;
    check(chromatogram->channelCount(channelCount), "Failed to get Channel count");
    for (int i = 0; i < channelCount; ++i) {
        std::unique_ptr<laura::Channel> channel;
        check(chromatogram->channel(i, channel), "Failed to get Channel");
        laura::VariantBool isRadio = laura::variantFalse;
        check(channel->isRadio(isRadio), "Failed to check if channel is radio");
        if (isRadio == laura::variantTrue)
            radio.appendTrace(readTrace(*channel, method));
    }
}

}  // namespace

LauraRawConverter::LauraRawConverter(QObject* parent) : QObject(parent) {}

bool LauraRawConverter::convert(const QString& path, nolda::TraceAcquisition& radio)
{
    radio.setName(path);
    try {
        readMeasurement(path, radio);
        return true;
    } catch (const UnusableMeasurement& e) {
        log(kelt::log::ERROR, e.message);
    } catch (const Exception& e) {
        log(kelt::log::DEBUG, e.what());
    } catch (const QString& message) {
        log(kelt::log::DEBUG, message);
    }
    return false;
}

}  // namespace orvo
