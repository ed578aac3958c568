/*
 * Splits a scan's data packet into its sections and turns them into points. readHeader reads the
 * 40-byte header, turns word counts into byte counts and checks that the sections add up to
 * exactly what follows the header. decode then cuts the profile, peak list and descriptor sections
 * off in the order they are stored. Peaks are decoded first because the peaks their descriptors
 * mark as left out are gathered, sorted, into leftOutMz_, which the profile step reads to blank
 * chunks; that vector is a member, so it is cleared and refilled for each packet.
 */
#include "platform/vemo/finnigan_packets.h"

#include "platform/vemo/finnigan_profile.h"

#include <algorithm>
#include <cstdio>

namespace vemo {

namespace {

// Layout bits: each profile chunk carries an m/z correction; peak m/z values are doubles.
constexpr uint32_t chunkCorrectionsBit = 0x80;
constexpr uint32_t wideMzBit = 0x10000;
// Any layout bit outside these two makes readHeader fail rather than guess at the packet's shape.
constexpr uint32_t knownLayoutBits = chunkCorrectionsBit | wideMzBit;
// Descriptor flag of a peak that is not part of the spectrum (a reference or exception peak).
constexpr uint8_t leftOutFlag = 0x10;

struct PacketHeader {
    uint64_t profileBytes = 0;
    uint64_t peakListBytes = 0;
    uint32_t layout = 0;
    uint64_t descriptorBytes = 0;
    uint64_t otherBytes = 0;
};

PacketHeader readHeader(FinniganBytes& bytes)
{
    PacketHeader header;
    // The first word is not used; the next words give section sizes in 4-byte words, so 100
    // profile words mean 400 bytes.
    bytes.u32();
    header.profileBytes = 4 * uint64_t(bytes.u32());
    header.peakListBytes = 4 * uint64_t(bytes.u32());
    header.layout = bytes.u32();
    header.descriptorBytes = 4 * uint64_t(bytes.u32());
    header.otherBytes = 4 * uint64_t(bytes.u32());
    // Only the total of the two unused sections matters, for the size check below.
    header.otherBytes += 4 * uint64_t(bytes.u32());
    bytes.skip(4 + 2 * 4);  // unknown, low and high m/z
    if (header.layout & ~knownLayoutBits) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", header.layout);
        bytes.fail(std::string("its layout flags ") + hex + " are not understood");
    }
    // The sum is taken in 64 bits, so word counts near the 32-bit limit cannot wrap it; the unused
    // sections are counted here but never cut out.
    const uint64_t sections = header.profileBytes + header.peakListBytes + header.descriptorBytes + header.otherBytes;
    if (sections != bytes.remaining())
        bytes.fail("its sections hold " + std::to_string(sections) + " bytes where the packet has " +
                   std::to_string(bytes.remaining()) + " after its header");
    return header;
}

}  // namespace

void FinniganPacketDecoder::decode(FinniganBytes& bytes, const FinniganScanEvent& event, FinniganScanPoints& points,
                                   FinniganProfileUse profileUse)
{
    const PacketHeader header = readHeader(bytes);
    FinniganBytes profile = bytes.section(header.profileBytes);
    FinniganBytes peakList = bytes.section(header.peakListBytes);
    FinniganBytes descriptors = bytes.section(header.descriptorBytes);

    // Whether a scan has peaks follows from the section size alone; an empty section leaves
    // points.peaks empty.
    points.hasPeaks = header.peakListBytes > 0;
    points.peaks.clear();
    leftOutMz_.clear();
    if (points.hasPeaks)
        decodePeaks(peakList, descriptors, header.layout & wideMzBit, points.peaks);

    points.hasProfile = header.profileBytes > 0;
    points.profile.clear();
    if (points.hasProfile) {
        // The input points at leftOutMz_, which is why the peaks above must be decoded before the
        // profile.
        const FinniganProfileInput input{(header.layout & chunkCorrectionsBit) != 0, &event.conversion, &leftOutMz_};
        // With peaks to hand, the profile is still walked and checked, but points.profile stays
        // empty while hasProfile is true.
        if (profileUse == FinniganProfileUse::WithoutPeaks && points.peaks.size() > 0)
            checkProfile(profile, input);
        else
            decodeProfile(profile, input, points.profile);
    }
}

void FinniganPacketDecoder::decodePeaks(FinniganBytes& peakList, FinniganBytes& descriptors, bool wideMz,
                                        FinniganPoints& peaks)
{
    const uint32_t count = peakList.u32();
    const uint64_t peakBytes = wideMz ? 12 : 8;
    // The count must match the bytes exactly: 3 narrow peaks need 24 bytes after the count, so 25
    // or 36 bytes fail.
    if (peakList.remaining() / peakBytes != count || peakList.remaining() % peakBytes != 0)
        peakList.fail("its peak list of " + std::to_string(count) + " peaks takes " +
                      std::to_string(peakList.remaining()) + " bytes");
    // An empty descriptor section means no peak is left out; otherwise there must be one 4-byte
    // descriptor per peak.
    const bool described = descriptors.remaining() > 0;
    if (described && descriptors.remaining() != 4 * uint64_t(count))
        descriptors.fail("it describes " + std::to_string(descriptors.remaining() / 4) + " peaks of " +
                         std::to_string(count));
    peaks.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const double mz = wideMz ? peakList.f64() : peakList.f32();
        const double intensity = peakList.f32();
        bool leftOut = false;
        if (described) {
            // Of each descriptor only the third byte is read, for its left-out flag.
            descriptors.u16();
            leftOut = descriptors.u8() & leftOutFlag;
            descriptors.u8();
        }
        if (leftOut)
            leftOutMz_.push_back(mz);
        else
            peaks.add(mz, intensity);
    }
    // Sorted because the profile walk meets left-out peaks in ascending m/z.
    std::sort(leftOutMz_.begin(), leftOutMz_.end());
}

}  // namespace vemo
