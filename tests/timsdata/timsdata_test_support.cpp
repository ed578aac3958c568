/*
 * Helpers for the timsdata tests that go through the C interface: lastError fetches the last error
 * text, readImage fills a FrameImage with tims_read_scans_v2 using a two-call size protocol, and
 * FrameImage's accessors walk the flat word image it holds. The other functions edit or read the
 * files of a written acquisition and throw std::runtime_error when Qt reports a failure.
 */
#include "timsdata_test_support.h"

#include "support/test_support.h"

#include <QFile>
#include <stdexcept>

namespace timsdatatest {

std::string lastError()
{
    // A null buffer asks only for the size. The count is taken to include a terminating zero,
    // which the resize below drops, and a count of 0 leaves the string empty.
    const uint32_t size = tims_get_last_error_string(nullptr, 0);
    std::string text(size, '\0');
    tims_get_last_error_string(&text[0], size);
    text.resize(size > 0 ? size - 1 : 0);
    return text;
}

std::size_t FrameImage::dataStart(uint32_t scan) const
{
    // The image starts with one count word per scan, then each scan's tof words followed by its
    // intensity words. For example, counts {3, 1} put scan 1's data at 2 + 2·3 = 8.
    std::size_t start = scans;
    for (uint32_t s = 0; s < scan; ++s)
        start += 2 * std::size_t(words.at(s));
    return start;
}

uint32_t FrameImage::tof(uint32_t scan, uint32_t k) const
{
    return words.at(dataStart(scan) + k);
}

uint32_t FrameImage::intensity(uint32_t scan, uint32_t k) const
{
    // Intensities follow the scan's `count` tof words, so with a count of 3, intensity k of that
    // scan sits at dataStart + 3 + k.
    return words.at(dataStart(scan) + count(scan) + k);
}

FrameImage readImage(uint64_t handle, int64_t frame, uint32_t scanBegin, uint32_t scanEnd)
{
    FrameImage image;
    image.scans = scanEnd - scanBegin;
    // The first call, with no buffer, yields the number of bytes needed. A result of 0 means
    // failure, and the error text is captured instead.
    const uint32_t required = tims_read_scans_v2(handle, frame, scanBegin, scanEnd, nullptr, 0);
    if (required == 0) {
        image.error = lastError();
        return image;
    }
    // The size is in bytes, while the image is held as 32-bit words.
    image.words.resize(required / 4);
    const uint32_t written =
        tims_read_scans_v2(handle, frame, scanBegin, scanEnd, image.words.data(), uint32_t(image.words.size() * 4));
    // A second call that writes a different byte count leaves the image empty with an error set,
    // so callers test error before reading words.
    if (written != required) {
        image.error = written == 0 ? lastError() : "size changed between calls";
        image.words.clear();
    }
    return image;
}

void executeSql(const QString& directory, const QString& sql)
{
    testsupport::execSql(directory + "/analysis.tdf", sql);
}

void overwriteBytes(const QString& path, uint64_t offset, const std::vector<uint8_t>& bytes)
{
    QFile file(path);
    // Failing to open, failing to seek or a short write all throw. The rest of the file keeps its
    // bytes.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(offset)) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        throw std::runtime_error("cannot patch " + path.toStdString());
}

void truncateFile(const QString& path, uint64_t size)
{
    if (!QFile::resize(path, qint64(size)))
        throw std::runtime_error("cannot truncate " + path.toStdString());
}

std::vector<uint8_t> readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray data = file.readAll();
    return std::vector<uint8_t>(data.begin(), data.end());
}

}  // namespace timsdatatest
