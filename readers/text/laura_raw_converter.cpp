/*
 * Loads a Laura measurement through the COM wrapper, reads the run length, cell volume and flow
 * rates of its single method and checks them, then turns each radio channel's raw values into a
 * trace of counts per minute spread evenly over the run. A failed HRESULT throws
 * IDispatchException, a file that does not load or a wrong method count throws text, and values
 * that give no sensible count throw UnusableMeasurement; convert catches all three and returns
 * false. Traces are appended one channel at a time, so a failure on a later channel leaves the
 * earlier traces in the acquisition.
 */
#include "readers/text/laura_raw_converter.h"

#include "diag/log.h"
#include "platform/laura/laura_chromatogram.h"
#include "readers/text/idispatch_exception.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <memory>

namespace orvo {

namespace {

// A measurement the server reads but from which no counts can be computed; the user can act on it,
// so unlike the server failures it is logged as an error.
struct UnusableMeasurement {
    QString message;
};

// Turns a failed HRESULT into an IDispatchException whose message is `failure`; success codes pass
// through.
void check(HRESULT result, const char* failure)
{
    if (FAILED(result))
        throw IDispatchException(result, failure);
}

// Read once per measurement and shared by every radio channel's trace.
struct MethodValues {
    double runLength = 0.0;   // seconds
    double cellVolume = 0.0;  // the "Cell Volume" number / 1000
    double eluateFlowRate = 0.0;
    double scintillantFlowRate = 0.0;
};

// The number that starts the text ("500 µl" gives 500); 0 when there is none.
double leadingNumber(const QString& text)
{
    // Skipping empty parts means that leading or doubled spaces do not give an empty first word; a
    // first word that is not a number converts to 0.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? 0.0 : words.first().toDouble();
}

[[noreturn]] void refuse(const QString& path, const QString& what)
{
    throw UnusableMeasurement{QStringLiteral("Unable to compute counts for Laura file %1: %2").arg(path, what)};
}

// A run length, flow rate or raw value that no detector could have produced gives times or counts
// that are nonsense (all at time 0, negative, infinite), so such a measurement is refused.
void checkMethod(const MethodValues& values, const std::u16string& cellVolume, const QString& path)
{
    // Each test is written as a negated comparison so that NaN fails it too. A zero cell volume,
    // which a text without a leading number gives, is refused here and so never reaches the
    // division in countOf.
    if (!(values.runLength > 0.0) || !std::isfinite(values.runLength))
        refuse(path, QStringLiteral("its run length (%1 s) is not a positive number").arg(values.runLength));
    if (!(values.cellVolume > 0.0) || !std::isfinite(values.cellVolume))
        refuse(path, QStringLiteral("its method value \"Cell Volume\" ('%1') does not start with a positive number")
                         .arg(QString::fromStdU16String(cellVolume)));
    if (!(values.eluateFlowRate >= 0.0) || !std::isfinite(values.eluateFlowRate))
        refuse(path,
               QStringLiteral("its eluate flow rate (%1) is negative or not a number").arg(values.eluateFlowRate));
    if (!(values.scintillantFlowRate >= 0.0) || !std::isfinite(values.scintillantFlowRate))
        refuse(path, QStringLiteral("its scintillant flow rate (%1) is negative or not a number")
                         .arg(values.scintillantFlowRate));
    // Each rate can be finite while their sum overflows to infinity, for example two rates near
    // the largest double.
    if (!std::isfinite(values.eluateFlowRate + values.scintillantFlowRate))
        refuse(path, QStringLiteral("its flow rates (%1 and %2) add up beyond the range of a number")
                         .arg(values.eluateFlowRate)
                         .arg(values.scintillantFlowRate));
}

MethodValues readMethod(const laura::Chromatogram& chromatogram, const QString& path)
{
    unsigned methodCount = 0;
    check(chromatogram.methodCount(methodCount), "Failed to get method count");
    // A measurement with no method or with more than one is a plain text failure, logged at debug
    // level like the server failures.
    if (methodCount != 1)
        throw QStringLiteral("Expected 1 method, got %1").arg(methodCount);
    std::unique_ptr<laura::Method> method;
    check(chromatogram.method(0, method), "Failed to get method");

    MethodValues values;
    check(method->runLength(values.runLength), "Failed to get run length");
    std::u16string cellVolume;
    check(method->methodValue(u"Cell Volume", cellVolume), "Failed to get Method Value");
    // Example: "500 µl" gives 500, which is stored as 0.5.
    values.cellVolume = leadingNumber(QString::fromStdU16String(cellVolume)) / 1000.0;
    check(method->eluateFlowRate(values.eluateFlowRate), "Failed to get eluate flow rate");
    check(method->scintillantFlowRate(values.scintillantFlowRate), "Failed to get scintillant flow rate");
    checkMethod(values, cellVolume, path);
    return values;
}

// Counts per minute of one raw value; a value that is negative, or so large that its count does not
// fit a stored count, is refused rather than written as a negative or infinite count.
float countOf(double raw, double flow, const MethodValues& method, const QString& channel, int index,
              const QString& path)
{
    if (!(raw >= 0.0) || !std::isfinite(raw))
        refuse(path, QStringLiteral("raw value %1 of channel '%2' (%3) is negative or not a number")
                         .arg(index)
                         .arg(channel)
                         .arg(raw));
    // Example: flow rates of 1.0 and 0.5, a raw value of 200 and a cell volume of 0.5 give 1.5 ×
    // 200 / 0.5 = 600.
    const double count = flow * raw / method.cellVolume;
    // Here the inputs are finite and non-negative, so only overflow of the product can fail this
    // test; the negated form also catches NaN.
    if (!(count <= std::numeric_limits<float>::max()))
        refuse(path, QStringLiteral("raw value %1 of channel '%2' (%3) gives a count beyond the range of a count")
                         .arg(index)
                         .arg(channel)
                         .arg(raw));
    return static_cast<float>(count);
}

nolda::Trace readTrace(const laura::Channel& channel, const MethodValues& method, const QString& path)
{
    std::u16string name;
    check(channel.name(name), "Failed to get Channel name");
    const QString traceName = QString::fromStdU16String(name);
    nolda::Trace trace(traceName);
    int count = 0;
    check(channel.rawDataCount(count), "Failed to get Raw data count");
    const double flow = method.scintillantFlowRate + method.eluateFlowRate;
    for (int j = 0; j < count; ++j) {
        double raw = 0.0;
        check(channel.rawDataValue(j, raw), "Failed to get Channel");
        // Point j sits at j/count of the run, in minutes: a 600 s run with 4 values gives 0, 2.5,
        // 5 and 7.5, so no point falls on the end of the run. A count of 0 or less skips the loop
        // and gives an empty trace.
        const double time = method.runLength / 60.0 * j / count;
        trace.addPoint(time, countOf(raw, flow, method, traceName, j, path));
    }
    return trace;
}

void readMeasurement(const QString& path, nolda::TraceAcquisition& radio)
{
    std::unique_ptr<laura::Chromatogram> chromatogram;
    check(laura::createChromatogram(chromatogram), "CLSID_Chromatogram instance creation");
    laura::VariantBool loaded = laura::variantFalse;
    check(chromatogram->loadFromFile(path.toStdU16String(), loaded), "Failed to load chromatogram from file");
    // The call can succeed and still report that nothing was loaded, so both the HRESULT and the
    // flag are checked.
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
        // Channels that are not radio are skipped and give no trace.
        if (isRadio == laura::variantTrue)
            radio.appendTrace(readTrace(*channel, method, path));
    }
}

}  // namespace

LauraRawConverter::LauraRawConverter(QObject* parent) : QObject(parent) {}

bool LauraRawConverter::convert(const QString& path, nolda::TraceAcquisition& radio)
{
    // The name is set before the attempt, so it is set even when the conversion fails.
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
