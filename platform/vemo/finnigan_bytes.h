// A cursor over bytes read from a Thermo raw file: little-endian numbers and the format's length-prefixed
// UTF-16 texts, each read checked against the end of the bytes. Running out means the structure is
// shorter than its layout says, which is reported with the structure's name and file offset.
#pragma once

#include "platform/vemo/finnigan_file.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace vemo {

class FinniganBytes {
public:
    // `bytes` (not owned, `size` long) were read from `file` at `fileOffset` and hold `structure`.
    FinniganBytes(const FinniganFile& file, std::string structure, uint64_t fileOffset, const uint8_t* bytes,
                  uint64_t size)
        : file_(file), structure_(std::move(structure)), fileOffset_(fileOffset), bytes_(bytes), size_(size)
    {
    }

    uint64_t position() const { return position_; }
    uint64_t remaining() const { return size_ - position_; }
    uint64_t fileOffset() const { return fileOffset_ + position_; }
    const uint8_t* here() const { return bytes_ + position_; }

    void skip(uint64_t count)
    {
        require(count);
        position_ += count;
    }
    void seek(uint64_t position)
    {
        position_ = 0;
        skip(position);
    }

    // A cursor over the next `count` bytes, which this one passes over.
    FinniganBytes section(uint64_t count)
    {
        require(count);
        FinniganBytes part(file_, structure_, fileOffset(), here(), count);
        position_ += count;
        return part;
    }

    uint8_t u8() { return take<uint8_t>(); }
    uint16_t u16() { return take<uint16_t>(); }
    uint32_t u32() { return take<uint32_t>(); }
    uint64_t u64() { return take<uint64_t>(); }
    float f32() { return take<float>(); }
    double f64() { return take<double>(); }

    // A text stored as a 32-bit count of UTF-16 code units followed by the units; returned as UTF-8 with
    // trailing NULs removed.
    std::string text();
    // A NUL-padded UTF-16 text of fixed byte length, as UTF-8.
    std::string fixedText(uint64_t byteLength);

    [[noreturn]] void fail(const std::string& problem) const;

private:
    void require(uint64_t count) const;

    // The file is little-endian, as is every machine this builds for.
    template <typename T>
    T take()
    {
        require(sizeof(T));
        T value;
        std::memcpy(&value, bytes_ + position_, sizeof(T));
        position_ += sizeof(T);
        return value;
    }

    const FinniganFile& file_;
    std::string structure_;
    uint64_t fileOffset_;
    const uint8_t* bytes_;
    uint64_t size_;
    uint64_t position_ = 0;
};

}  // namespace vemo
