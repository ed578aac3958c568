#include "readers/bruker/tdf_frame_reader.h"

#include "model/spectrum.h"
#include "model/spectrum_map.h"
#include "platform/timsdata/timsdata.h"
#include "readers/bruker/tims_data_error.h"

#include <cmath>
#include <string>

namespace orvo {

TdfFrameReader::~TdfFrameReader()
{
    close();
}

void TdfFrameReader::open(const QString& directory)
{
    close();
    handle_ = tims_open_v2(directory.toUtf8().constData(), 1, TIMS_GLOBAL_PRESSURE_COMPENSATION);
    if (handle_ == 0)
        throwLastError();
}

void TdfFrameReader::close()
{
    if (handle_ != 0) {
        tims_close(handle_);
        handle_ = 0;
    }
}

void TdfFrameReader::throwLastError() const
{
    const uint32_t size = tims_get_last_error_string(nullptr, 0);
    std::string text(size, '\0');
    if (size > 0) {
        tims_get_last_error_string(&text[0], size);
        text.resize(size - 1);  // the terminating NUL
    }
    if (text.empty())
        text = "timsdata failed without an error text";
    throw TimsDataError(text);
}

void TdfFrameReader::readFrame(int64_t frameId, uint32_t scanBegin, uint32_t scanEnd)
{
    if (scanEnd < scanBegin)
        throw TimsDataError("scan_end must be >= scan_begin");
    const uint32_t scans = scanEnd - scanBegin;
    frameId_ = frameId;
    scanCount_ = 0;
    imageWords_ = 0;
    for (;;) {
        if (buffer_.size() < bufferWords_)
            buffer_.resize(bufferWords_);
        const uint32_t bufferBytes = bufferWords_ * 4u;
        const uint32_t required = tims_read_scans_v2(handle_, frameId, scanBegin, scanEnd, buffer_.data(), bufferBytes);
        if (required == 0)
            throwLastError();
        if (required < bufferBytes) {
            if (uint64_t(required) < 4ull * scans)
                throw TimsDataError("Data array too small.");
            imageWords_ = required / 4u;
            break;
        }
        if (required > kMaximumFrameBytes)
            throw TimsDataError("Maximum expected frame size exceeded.");
        // Kept for the frames after this one, so that the buffer grows only to the largest frame.
        bufferWords_ = required / 4u + 1u;
    }
    scanCount_ = scans;
    // Scan k's data starts after the counts and the data of the scans before it. Counts that point
    // past the image are caught when the scan is read.
    scanStarts_.resize(std::size_t(scans) + 1);
    std::size_t start = scans;
    for (uint32_t k = 0; k < scans; ++k) {
        scanStarts_[k] = start;
        start += 2 * std::size_t(buffer_[k]);
    }
    scanStarts_[scans] = start;
}

void TdfFrameReader::locateScan(uint32_t scan, std::size_t& start, uint32_t& count) const
{
    if (scan >= scanCount_)
        throw TimsDataError("Scan number out of range.");
    start = scanStarts_[scan];
    count = buffer_[scan];
    if (start + 2 * std::size_t(count) > imageWords_)
        throw TimsDataError("pos out of range.");
}

void TdfFrameReader::convertIndices(std::size_t start, uint32_t count)
{
    indices_.resize(count);
    mz_.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        indices_[i] = buffer_[start + i];
    if (count > 0 && tims_index_to_mz(handle_, frameId_, indices_.data(), mz_.data(), count) == 0)
        throwLastError();
    // A calibration that gives no positive m/z for a peak (a root of a negative number, constants of
    // the wrong sign) would store nonsense, and a NaN cannot even be ordered in a spectrum.
    for (uint32_t i = 0; i < count; ++i) {
        if (!(mz_[i] > 0.0) || !std::isfinite(mz_[i]))
            throw TimsDataError("the m/z calibration of frame " + std::to_string(frameId_) + " turns TOF index " +
                                std::to_string(indices_[i]) + " into m/z " + std::to_string(mz_[i]) +
                                ", which is not a positive number");
    }
}

void TdfFrameReader::scanSpectrum(uint32_t scan, nolda::Spectrum& spectrum)
{
    std::size_t start = 0;
    uint32_t count = 0;
    locateScan(scan, start, count);
    convertIndices(start, count);
    const uint32_t* intensities = buffer_.data() + start + count;

    spectrum.clear();
    // TOF indices ascend within a scan, so the m/z values normally come out ascending and distinct and
    // go straight into the spectrum; anything else is sorted and de-duplicated through a map.
    bool ascending = true;
    for (uint32_t i = 1; i < count && ascending; ++i)
        ascending = mz_[i - 1] < mz_[i];
    if (ascending) {
        spectrum.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            spectrum.append(mz_[i], static_cast<float>(intensities[i]), false);
        return;
    }
    nolda::SpectrumMap map;
    for (uint32_t i = 0; i < count; ++i)
        map.set(mz_[i], static_cast<float>(intensities[i]), false);
    spectrum.assign(map);
}

void TdfFrameReader::appendScanPeaks(uint32_t scan, std::vector<ScanPeak>& peaks)
{
    std::size_t start = 0;
    uint32_t count = 0;
    locateScan(scan, start, count);
    convertIndices(start, count);
    const uint32_t* intensities = buffer_.data() + start + count;
    for (uint32_t i = 0; i < count; ++i)
        peaks.push_back(ScanPeak{mz_[i], scan, intensities[i]});
}

std::vector<double> TdfFrameReader::mobilityValues(int64_t frameId, uint32_t scanCount)
{
    std::vector<double> scanNumbers(scanCount);
    for (uint32_t k = 0; k < scanCount; ++k)
        scanNumbers[k] = k;
    std::vector<double> values(scanCount);
    if (scanCount > 0 && tims_scannum_to_oneoverk0(handle_, frameId, scanNumbers.data(), values.data(), scanCount) == 0)
        throwLastError();
    for (double& value : values)
        value = 1.0 / value;
    return values;
}

}  // namespace orvo
