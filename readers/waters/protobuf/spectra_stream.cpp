/*
 * Reads a stream of length-prefixed Spectrum records from a QIODevice, one holder at a time.
 * next() reads a varint length (readLength) and then that many bytes (readRecord) into a buffer
 * that is reused from record to record. Those bytes are parsed into the single message object, and
 * makeHolder copies that message into a new MSe or DDA holder. next() loops past records that
 * yield no holder. The first bad length or cut-off record stores its start offset in damagedAt_,
 * and from then on every call returns null. readSpectraFile drains a reader over a file into a
 * vector.
 */
#include "readers/waters/protobuf/spectra_stream.h"

#include "readers/waters/protobuf/spectrum3.pb.h"

#include <QFile>
#include <limits>

namespace orvo {

namespace models = Waters::WebApi::Common::Models;

namespace {

// A varint longer than this is not a length protobuf would write.
constexpr int kMaxVarintBytes = 10;

// Replaces the whole contents of `target` with the elements of a protobuf repeated field,
// converting each one to Target the way assign does.
template <typename Target, typename Source>
void copyRepeated(const Source& source, std::vector<Target>& target)
{
    target.assign(source.begin(), source.end());
}

}  // namespace

SpectraStreamReader::SpectraStreamReader(QIODevice& device)
    : device_(device), message_(std::make_unique<models::Spectrum>())
{
}

SpectraStreamReader::~SpectraStreamReader() = default;

// Base-128 varint, least significant group first. Each byte adds its low 7 bits, and a set high
// bit means another byte follows. For example, bytes 0xAC 0x02 give 0x2C | (0x02 << 7) = 44 + 256
// = 300. If no byte can be read at all, the result is End, so a stream that stops exactly between
// records ends quietly; running out partway through a length is Malformed.
SpectraStreamReader::LengthRead SpectraStreamReader::readLength(int& length)
{
    uint64_t value = 0;
    for (int i = 0; i < kMaxVarintBytes; ++i) {
        char byte = 0;
        if (!device_.getChar(&byte))
            return i == 0 ? LengthRead::End : LengthRead::Malformed;
        value |= uint64_t(uint8_t(byte) & 0x7f) << (7 * i);
        if ((uint8_t(byte) & 0x80) == 0) {
            // The length must fit in an int, because readRecord resizes the buffer and reads with
            // it.
            if (value > uint64_t(std::numeric_limits<int>::max()))
                return LengthRead::Malformed;
            length = int(value);
            return LengthRead::Read;
        }
    }
    // All ten bytes carried the continuation bit, so no valid 64-bit length ends here.
    return LengthRead::Malformed;
}

// A zero length gives an empty record, which parses as an empty message; makeHolder then finds no
// MassSpectrum and next() skips it. On a sequential device the remaining size is unknown, so the
// size check is skipped and a short read is what reveals the damage.
bool SpectraStreamReader::readRecord(int length)
{
    // A length beyond what the file still holds is damage, not a reason to allocate that much.
    if (!device_.isSequential() && length > device_.size() - device_.pos())
        return false;
    record_.resize(std::size_t(length));
    return device_.read(record_.data(), length) == length && message_->ParseFromString(record_);
}

// Returns null for anything that next() should skip. The MSe part is checked first, so a record
// with both parts becomes an MSe holder. scanCount is not checked against the point count here;
// scanPoints clips each scan to the arrays instead.
std::unique_ptr<SpectrumData> SpectraStreamReader::makeHolder() const
{
    if (!message_->has_massspectrum())
        return nullptr;
    const models::MassSpectrum& mass = message_->massspectrum();
    std::unique_ptr<SpectrumData> holder;
    if (mass.has_msemassspectrum()) {
        auto mse = std::make_unique<MSeSpectrumData>();
        mse->energyLevel = mass.msemassspectrum().energylevel();
        mse->polarity = mass.msemassspectrum().ionizationpolarity();
        mse->retentionTime = mass.msemassspectrum().retentiontime();
        holder = std::move(mse);
    } else if (mass.has_ddamassspectrum()) {
        auto dda = std::make_unique<DDASpectrumData>();
        dda->retentionTime = mass.ddamassspectrum().retentiontime();
        dda->setMass = float(mass.ddamassspectrum().setmass());
        dda->msType = mass.ddamassspectrum().type();
        holder = std::move(dda);
    } else {
        return nullptr;
    }
    // Masses and intensities must pair one to one, otherwise the whole record is dropped.
    if (mass.masses_size() != message_->intensities_size())
        return nullptr;
    holder->pointCount = mass.masses_size();
    holder->scanCount = mass.scansize_size();
    copyRepeated(mass.masses(), holder->masses);
    copyRepeated(message_->intensities(), holder->intensities);
    copyRepeated(mass.scansize(), holder->scanSizes);
    return holder;
}

// Once damage is recorded, every later call returns null without touching the device.
std::unique_ptr<SpectrumData> SpectraStreamReader::next()
{
    if (damagedAt_ >= 0)
        return nullptr;
    for (;;) {
        // The position is taken before the length is read, so damagedAt() points at the start of
        // the bad record, length prefix included.
        const qint64 recordStart = device_.pos();
        int length = 0;
        const LengthRead read = readLength(length);
        if (read == LengthRead::End)
            return nullptr;
        if (read == LengthRead::Malformed || !readRecord(length)) {
            damagedAt_ = recordStart;
            return nullptr;
        }
        if (std::unique_ptr<SpectrumData> holder = makeHolder())
            return holder;
    }
}

// An unopenable file and a damaged stream both return just the holders read so far; the damage
// offset is not passed on from here.
std::vector<std::unique_ptr<SpectrumData>> readSpectraFile(const QString& path)
{
    std::vector<std::unique_ptr<SpectrumData>> holders;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return holders;
    SpectraStreamReader reader(file);
    while (std::unique_ptr<SpectrumData> holder = reader.next())
        holders.push_back(std::move(holder));
    return holders;
}

}  // namespace orvo
