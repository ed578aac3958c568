#include "tools/doc/binary_array_encoder.h"

#include "tools/doc/base64.h"
#include "tools/doc/sqlite_connection.h"

#include <zlib.h>

namespace doctool {

// The numbers are copied as they are in memory; mzML wants little-endian ones.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "binary arrays need byte swapping on this host");

const std::string& BinaryArrayEncoder::encode(const double* values, size_t count)
{
    return encodeBytes(values, count * sizeof(double));
}

const std::string& BinaryArrayEncoder::encode(const float* values, size_t count)
{
    return encodeBytes(values, count * sizeof(float));
}

const std::string& BinaryArrayEncoder::encodeBytes(const void* bytes, size_t size)
{
    text_.clear();
    const auto* data = static_cast<const unsigned char*>(bytes);
    // An empty array stays empty also when compressed: readers inflate nothing for zero values, and
    // some refuse the few bytes of an empty zlib stream.
    if (!zlib_ || size == 0) {
        appendBase64(data, size, text_);
        return text_;
    }
    uLongf compressedSize = compressBound(size);
    if (compressed_.size() < compressedSize)
        compressed_.resize(compressedSize);
    // The fastest level: spectra compress little better at higher levels and the export would be
    // several times slower.
    if (compress2(compressed_.data(), &compressedSize, data, size, Z_BEST_SPEED) != Z_OK)
        throw ToolError("zlib could not compress a binary array");
    appendBase64(compressed_.data(), compressedSize, text_);
    return text_;
}

}  // namespace doctool
