/*
 * Turns a JSON spectrum into a protobuf Spectrum message and writes it as a length-delimited
 * record: a varint byte count, then the message bytes. toMessage picks the DDA or MSe sub-message
 * and flattens every scan's m/z values into the mass spectrum and its intensities into the outer
 * message. It also keeps each scan's length so the scans can be split apart again.
 * encodeSpectraStream joins the records in array order, so a reader can repeatedly take a varint
 * and then that many bytes.
 */
#include "tools/unifi_server/spectra_encoding.h"

#include "readers/waters/protobuf/spectrum3.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <QJsonObject>
#include <string>

namespace models = Waters::WebApi::Common::Models;

namespace {

bool isDda(const QJsonObject& spectrum)
{
    // Only the presence of a DDA key counts, so "setMass": 0 still selects DDA.
    return spectrum.contains(QStringLiteral("setMass")) || spectrum.contains(QStringLiteral("msType")) ||
           spectrum.value(QStringLiteral("dda")).toBool();
}

models::Spectrum toMessage(const QJsonObject& spectrum, int index)
{
    models::Spectrum message;
    models::MassSpectrum* mass = message.mutable_massspectrum();
    const double retentionTime = spectrum.value(QStringLiteral("retentionTime")).toDouble();
    if (isDda(spectrum)) {
        models::DDAMassSpectrum* dda = mass->mutable_ddamassspectrum();
        dda->set_retentiontime(retentionTime);
        dda->set_setmass(spectrum.value(QStringLiteral("setMass")).toDouble());
        // A missing msType becomes 1; a missing setMass becomes 0.
        dda->set_type(models::MSType(spectrum.value(QStringLiteral("msType")).toInt(1)));
    } else {
        models::MSeMassSpectrum* mse = mass->mutable_msemassspectrum();
        mse->set_retentiontime(retentionTime);
        // Missing fields fall back to energy level 1 and polarity 2.
        mse->set_energylevel(models::EnergyLevel(spectrum.value(QStringLiteral("energyLevel")).toInt(1)));
        mse->set_ionizationpolarity(models::Polarity(spectrum.value(QStringLiteral("polarity")).toInt(2)));
    }
    for (const QJsonValue& value : spectrum.value(QStringLiteral("scans")).toArray()) {
        const QJsonObject scan = value.toObject();
        const QJsonArray mzs = scan.value(QStringLiteral("mz")).toArray();
        const QJsonArray intensities = scan.value(QStringLiteral("intensity")).toArray();
        // Example: "mz" [100, 200] with "intensity" [5] in spectrum 3 throws "spectrum 3: a scan
        // has 2 m/z values and 1 intensities".
        if (mzs.size() != intensities.size())
            throw QStringLiteral("spectrum %1: a scan has %2 m/z values and %3 intensities")
                .arg(index)
                .arg(mzs.size())
                .arg(intensities.size());
        for (int i = 0; i < mzs.size(); ++i) {
            // Values are narrowed to float. Masses and intensities each form one flat list across
            // all scans, in scan order.
            mass->add_masses(float(mzs[i].toDouble()));
            message.add_intensities(float(intensities[i].toDouble()));
        }
        // The scan sizes mark the boundaries in the flat lists: scans of 3 and 2 peaks give 5
        // masses and scan sizes [3, 2]. An empty scan adds a size of 0.
        mass->add_scansize(mzs.size());
    }
    return message;
}

}  // namespace

QByteArray encodeSpectrumRecord(const QJsonObject& spectrum, int index)
{
    const models::Spectrum message = toMessage(spectrum, index);
    std::string bytes;
    {
        // The streams write into bytes as they are destroyed, so the inner scope must close before
        // bytes is read.
        google::protobuf::io::StringOutputStream output(&bytes);
        google::protobuf::io::CodedOutputStream coded(&output);
        // ByteSizeLong both supplies the length prefix and caches the size that
        // SerializeWithCachedSizes needs, so it must run first.
        coded.WriteVarint32(uint32_t(message.ByteSizeLong()));
        message.SerializeWithCachedSizes(&coded);
    }
    return QByteArray(bytes.data(), int(bytes.size()));
}

QByteArray encodeSpectraStream(const QJsonArray& spectra)
{
    QByteArray stream;
    for (int i = 0; i < spectra.size(); ++i)
        stream += encodeSpectrumRecord(spectra[i].toObject(), i);
    return stream;
}
