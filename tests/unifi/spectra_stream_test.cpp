// Spectra streams read into holders: byte strings written here with the generated message classes,
// including the damaged and inconsistent records a stream can carry.
#include "readers/waters/protobuf/spectra_stream.h"
#include "readers/waters/protobuf/spectrum3.pb.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace {

namespace models = Waters::WebApi::Common::Models;
using orvo::DDASpectrumData;
using orvo::MSeSpectrumData;
using orvo::SpectraStreamReader;
using orvo::SpectrumData;

// Encodes the value in base-128 groups, low bits first, with the high bit set on every byte but
// the last. So 300 gives 0xAC 0x02, and 0 gives a single zero byte because the do-while always
// writes once.
QByteArray varint(uint64_t value)
{
    QByteArray bytes;
    do {
        uint8_t byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        bytes.append(char(byte));
    } while (value);
    return bytes;
}

QByteArray record(const models::Spectrum& message)
{
    const std::string bytes = message.SerializeAsString();
    // A record is the message's byte length as a varint, followed by the serialized message.
    return varint(bytes.size()) + QByteArray(bytes.data(), int(bytes.size()));
}

// A spectrum of `points` points in scans of `scanSizes`, m/z 100, 101, … and intensity 10× that.
models::Spectrum spectrum(int points, const std::vector<int>& scanSizes)
{
    // Scan sizes are added as given and never checked against the point count, so callers can
    // build inconsistent spectra on purpose.
    models::Spectrum message;
    models::MassSpectrum* mass = message.mutable_massspectrum();
    for (int i = 0; i < points; ++i) {
        mass->add_masses(100.0f + i);
        message.add_intensities(1000.0f + 10.0f * i);
    }
    for (int size : scanSizes)
        mass->add_scansize(size);
    return message;
}

models::Spectrum mse(double retentionTime, int points = 2)
{
    // One scan holds every point, with high energy and negative polarity.
    models::Spectrum message = spectrum(points, {points});
    models::MSeMassSpectrum* part = message.mutable_massspectrum()->mutable_msemassspectrum();
    part->set_retentiontime(retentionTime);
    part->set_energylevel(models::High);
    part->set_ionizationpolarity(models::Negative);
    return message;
}

models::Spectrum dda(double retentionTime, double setMass, models::MSType type)
{
    // Three points in one scan.
    models::Spectrum message = spectrum(3, {3});
    models::DDAMassSpectrum* part = message.mutable_massspectrum()->mutable_ddamassspectrum();
    part->set_retentiontime(retentionTime);
    part->set_setmass(setMass);
    part->set_type(type);
    return message;
}

// Collects what a reader produced. damagedAt stays -1 unless it is set from the reader.
struct ReadResult {
    std::vector<std::unique_ptr<SpectrumData>> holders;
    bool damaged = false;
    qint64 damagedAt = -1;

    std::vector<double> retentionTimes() const
    {
        // Only MSe and DDA holders contribute a time and any other holder type is passed over, so
        // the result can be shorter than holders.
        std::vector<double> times;
        for (const auto& holder : holders) {
            if (auto* m = dynamic_cast<const MSeSpectrumData*>(holder.get()))
                times.push_back(m->retentionTime);
            else if (auto* d = dynamic_cast<const DDASpectrumData*>(holder.get()))
                times.push_back(d->retentionTime);
        }
        return times;
    }
};

// The bytes are taken by value so the QBuffer reads from a copy that lives as long as the reader.
ReadResult readAll(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    SpectraStreamReader reader(buffer);
    ReadResult result;
    // Reading stops at the first null holder, whether the stream ended or hit damage. The damage
    // state is read only after that.
    while (auto holder = reader.next())
        result.holders.push_back(std::move(holder));
    result.damaged = reader.stoppedAtDamage();
    result.damagedAt = reader.damagedAt();
    return result;
}

TEST(SpectraStream, EmptyStreamGivesNoHolders)
{
    // An empty stream ends cleanly rather than as damage.
    const ReadResult result = readAll(QByteArray());
    EXPECT_TRUE(result.holders.empty());
    EXPECT_FALSE(result.damaged);
}

TEST(SpectraStream, MSeHolderCarriesEveryField)
{
    models::Spectrum message = spectrum(5, {3, 2});
    message.mutable_massspectrum()->mutable_msemassspectrum()->set_retentiontime(2.5);
    message.mutable_massspectrum()->mutable_msemassspectrum()->set_energylevel(models::Low);
    message.mutable_massspectrum()->mutable_msemassspectrum()->set_ionizationpolarity(models::Positive);
    // Five points in scans of 3 and 2 give a scanCount of 2. Low and Positive come out as 1 and 2,
    // the same numbering as the server scenarios.
    const ReadResult result = readAll(record(message));
    ASSERT_EQ(result.holders.size(), 1u);
    const auto* holder = dynamic_cast<const MSeSpectrumData*>(result.holders[0].get());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->pointCount, 5);
    EXPECT_EQ(holder->scanCount, 2);
    EXPECT_EQ(holder->masses, (std::vector<float>{100, 101, 102, 103, 104}));
    EXPECT_EQ(holder->intensities, (std::vector<float>{1000, 1010, 1020, 1030, 1040}));
    EXPECT_EQ(holder->scanSizes, (std::vector<int>{3, 2}));
    EXPECT_EQ(holder->energyLevel, 1);
    EXPECT_EQ(holder->polarity, 2);
    EXPECT_EQ(holder->retentionTime, 2.5);
}

TEST(SpectraStream, DDAHolderKeepsTheFractionOfTheSetMass)
{
    // 500.875 is exact in a float, so the equality shows the fraction was kept and not rounded to
    // a whole mass.
    const ReadResult result = readAll(record(dda(1.25, 500.875, models::MS2)));
    ASSERT_EQ(result.holders.size(), 1u);
    const auto* holder = dynamic_cast<const DDASpectrumData*>(result.holders[0].get());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->setMass, 500.875f);
    EXPECT_EQ(holder->msType, 2);
    EXPECT_EQ(holder->retentionTime, 1.25);
}

TEST(SpectraStream, BothPartsGiveAnMSeHolder)
{
    // A message with both a DDA and an MSe part yields an MSe holder, and it carries the MSe
    // part's time of 7.0, not the DDA part's 1.0.
    models::Spectrum message = dda(1.0, 300.0, models::MS1);
    message.mutable_massspectrum()->mutable_msemassspectrum()->set_retentiontime(7.0);
    const ReadResult result = readAll(record(message));
    ASSERT_EQ(result.holders.size(), 1u);
    const auto* holder = dynamic_cast<const MSeSpectrumData*>(result.holders[0].get());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->retentionTime, 7.0);
}

// Records that are not usable mass spectra are skipped; reading goes on after them.
TEST(SpectraStream, InconsistentRecordsAreSkipped)
{
    // Three records that fail in different ways: no mass spectrum at all, a mass spectrum with
    // neither part, and ten masses against nine intensities.
    models::Spectrum noMassSpectrum;
    noMassSpectrum.add_intensities(1.0f);
    const models::Spectrum neitherPart = spectrum(2, {2});
    models::Spectrum tenMassesNineIntensities = mse(2.0, 10);
    tenMassesNineIntensities.mutable_intensities()->RemoveLast();

    const ReadResult result = readAll(record(mse(1.0)) + record(noMassSpectrum) + record(neitherPart) +
                                      record(tenMassesNineIntensities) + record(mse(3.0)));
    // Only the records at 1.0 and 3.0 come through, and skipping a record does not count as
    // damage.
    EXPECT_EQ(result.retentionTimes(), (std::vector<double>{1.0, 3.0}));
    EXPECT_FALSE(result.damaged);
}

// A damaged record ends the stream; the holders before it stay, and the damage is reported where it begins.
TEST(SpectraStream, DamageEndsTheStreamQuietly)
{
    // next is appended after every tail, so a reader that skipped the damage and went on would
    // also yield 2.0.
    const QByteArray good = record(mse(1.0));
    const QByteArray next = record(mse(2.0));
    // The tails are: a record missing its last three bytes, a lone continuation byte, an
    // eleven-byte varint longer than any 64-bit value needs, a length of 2^33 past the int range,
    // a length of two billion with too few bytes behind it, and four bytes that do not parse as a
    // Spectrum.
    const struct {
        const char* name;
        QByteArray tail;
    } cases[] = {
        {"record cut short", next.left(next.size() - 3)},
        {"length cut short", QByteArray(1, char(0x80))},
        {"varint of eleven bytes", QByteArray(11, char(0xff))},
        {"length beyond the int range", varint(uint64_t(1) << 33) + "xx"},
        {"length far beyond the data", varint(2000000000) + next},
        {"bytes that are no Spectrum", varint(4) + QByteArray("\xff\xff\xff\xff", 4) + next},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = readAll(good + c.tail + next);
        EXPECT_EQ(result.retentionTimes(), (std::vector<double>{1.0}));
        EXPECT_TRUE(result.damaged);
        // The damage is reported where the bad record starts, which is the length of the one good
        // record before it.
        EXPECT_EQ(result.damagedAt, good.size());
    }
}

TEST(SpectraStream, UnpackedRepeatedFieldsAreRead)
{
    // Intensities (field 1) written one float at a time instead of packed, beside a packed MassSpectrum.
    models::Spectrum message = mse(4.0, 2);
    // Clearing first leaves only the appended values, since repeated values met while parsing are
    // added after any already present.
    message.clear_intensities();
    // Serialized fields may appear in any order, so values appended after the packed MassSpectrum
    // still parse.
    QByteArray bytes = QByteArray::fromStdString(message.SerializeAsString());
    for (float value : {7.0f, 8.0f}) {
        bytes += char(0x0d);  // field 1, 32-bit
        bytes += QByteArray(reinterpret_cast<const char*>(&value), 4);
    }
    // The edited message is framed again with its new length.
    const ReadResult result = readAll(varint(uint64_t(bytes.size())) + bytes);
    ASSERT_EQ(result.holders.size(), 1u);
    EXPECT_EQ(result.holders[0]->intensities, (std::vector<float>{7.0f, 8.0f}));
}

TEST(SpectraStream, ReadSpectraFileGivesHoldersInFileOrderOrNoneWhenUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("spectra.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The three records mix MSe and DDA, so the check covers both order and type.
    file.write(record(mse(1.0)) + record(dda(2.0, 400.0, models::MS1)) + record(mse(3.0)));
    file.close();

    const auto holders = orvo::readSpectraFile(path);
    ASSERT_EQ(holders.size(), 3u);
    EXPECT_NE(dynamic_cast<const MSeSpectrumData*>(holders[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const DDASpectrumData*>(holders[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<const MSeSpectrumData*>(holders[2].get()), nullptr);
    // A file that does not exist gives no holders rather than an error.
    EXPECT_TRUE(orvo::readSpectraFile(dir.filePath("missing.bin")).empty());
}

TEST(ScanPoints, ScansFollowTheirSizes)
{
    // Each intensity is ten times its mass, so the check in the loop shows both pointers use the
    // same offset.
    orvo::SpectrumData holder;
    holder.masses = {1, 2, 3, 4, 5};
    holder.intensities = {10, 20, 30, 40, 50};
    holder.pointCount = 5;
    const struct {
        std::vector<int> sizes;
        int k;
        std::vector<float> masses;
    } cases[] = {
        {{3, 2}, 0, {1, 2, 3}}, {{3, 2}, 1, {4, 5}},  {{3, 2}, 2, {}},  // beyond the scan count
        {{3, 2}, -1, {}},       {{3, 4}, 1, {4, 5}},                    // a size beyond the points is cut at the end
        {{6, 1}, 1, {}},        {{-2, 2}, 1, {1, 2}},                   // a negative size counts as 0
    };
    for (const auto& c : cases) {
        holder.scanSizes = c.sizes;
        // scanCount follows the sizes here, so a k beyond it tests the scan range rather than the
        // points.
        holder.scanCount = int(c.sizes.size());
        const orvo::ScanPoints points = orvo::scanPoints(holder, c.k);
        const std::vector<float> masses(points.masses, points.masses + points.size);
        const std::vector<float> intensities(points.intensities, points.intensities + points.size);
        EXPECT_EQ(masses, c.masses) << "scan " << c.k << " of " << testing::PrintToString(c.sizes);
        for (std::size_t i = 0; i < masses.size(); ++i)
            EXPECT_EQ(intensities[i], masses[i] * 10);
    }
}

}  // namespace
