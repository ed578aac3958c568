// Reading of spectra streams: the bodies a UNIFI server sends for spectra pages (and the temporary
// files that collect them) are a sequence of records, each a base-128 varint giving the length of one
// serialized Spectrum message followed by that many bytes, with no header, count or terminator.
#pragma once

#include "readers/waters/protobuf/spectrum_data.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

class QIODevice;

namespace Waters::WebApi::Common::Models {
class Spectrum;
}

namespace orvo {

// Reads the holders of a stream one at a time, so a large stream never sits in memory as a whole.
//
// A stream ends quietly at its end or at the first damaged record (a bad length, a record cut short,
// bytes that are not a Spectrum); the holders read before it stay valid. Records that are not mass
// spectra (no MassSpectrum, or neither an MSe nor a DDA part) and records whose masses and intensities
// differ in number are skipped. A record with both parts gives an MSe holder.
class SpectraStreamReader {
public:
    // Reads from the current position of `device`, which must be open for reading.
    explicit SpectraStreamReader(QIODevice& device);
    ~SpectraStreamReader();
    SpectraStreamReader(const SpectraStreamReader&) = delete;
    SpectraStreamReader& operator=(const SpectraStreamReader&) = delete;

    // The next holder (an MSeSpectrumData or a DDASpectrumData), or null when the stream is over.
    std::unique_ptr<SpectrumData> next();

    // After next() gave null: whether reading stopped at a damaged record rather than at the end, and
    // the byte offset in the device where that record begins.
    bool stoppedAtDamage() const { return damagedAt_ >= 0; }
    qint64 damagedAt() const { return damagedAt_; }

private:
    enum class LengthRead { Read, End, Malformed };
    LengthRead readLength(int& length);
    bool readRecord(int length);
    std::unique_ptr<SpectrumData> makeHolder() const;

    QIODevice& device_;
    std::string record_;  // reused from record to record
    std::unique_ptr<Waters::WebApi::Common::Models::Spectrum> message_;
    qint64 damagedAt_ = -1;
};

// All holders of the stream stored in the file at `path`, in file order; none when the file cannot be
// opened.
std::vector<std::unique_ptr<SpectrumData>> readSpectraFile(const QString& path);

}  // namespace orvo
