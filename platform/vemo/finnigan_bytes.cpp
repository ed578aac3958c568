/*
 * Decodes the format's UTF-16LE texts for FinniganBytes. text() reads a 32-bit unit count and then
 * the units; fixedText() reads a NUL-padded field of a given byte length. Both convert to UTF-8
 * through utf16ToUtf8 and appendUtf8, then move the cursor past every stored byte. Each read
 * checks its length against the remaining bytes before touching them. A shortfall goes through
 * fail, which adds the structure's name and offset and hands the text to the file's own fail.
 */
#include "platform/vemo/finnigan_bytes.h"

namespace vemo {

namespace {

// Encodes one code point as 1 to 4 UTF-8 bytes; for example, U+00E9 takes the second branch: 0xC0
// | 0x03 gives 0xC3, then 0x80 | 0x29 gives 0xA9.
void appendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | codePoint >> 6);
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | codePoint >> 12);
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | codePoint >> 18);
        out += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// UTF-16LE to UTF-8; an unpaired surrogate becomes U+FFFD, trailing NULs are dropped.
std::string utf16ToUtf8(const uint8_t* bytes, uint64_t units)
{
    std::string out;
    // One byte per unit suffices for ASCII; longer encodings grow the string as needed.
    out.reserve(units);
    for (uint64_t i = 0; i < units; ++i) {
        uint32_t unit = bytes[2 * i] | bytes[2 * i + 1] << 8;
        // A high surrogate is paired only when another unit follows, so reading bytes[2i+2] and
        // bytes[2i+3] stays within the units' bytes.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const uint32_t low = bytes[2 * i + 2] | bytes[2 * i + 3] << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
                // and i skips the consumed low unit.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Reached by a high surrogate without a valid low partner and by a lone low surrogate;
        // both become U+FFFD.
        if (unit >= 0xD800 && unit < 0xE000)
            unit = 0xFFFD;
        appendUtf8(out, unit);
    }
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    return out;
}

}  // namespace

std::string FinniganBytes::text()
{
    const uint64_t units = u32();
    // The check comes before the conversion, so utf16ToUtf8 never reads past the bytes; a count of
    // 0 yields an empty string.
    if (units > remaining() / 2)
        fail("a text of " + std::to_string(units) + " characters runs past its end");
    std::string value = utf16ToUtf8(here(), units);
    position_ += 2 * units;
    return value;
}

std::string FinniganBytes::fixedText(uint64_t byteLength)
{
    // An odd byteLength converts only whole units (5 bytes give 2 units), but the cursor still
    // passes all 5 bytes.
    require(byteLength);
    std::string value = utf16ToUtf8(here(), byteLength / 2);
    // Cuts at the first NUL, so anything stored after the text's terminator within the field is
    // discarded, not only trailing NULs.
    const size_t nul = value.find('\0');
    if (nul != std::string::npos)
        value.resize(nul);
    position_ += byteLength;
    return value;
}

void FinniganBytes::require(uint64_t count) const
{
    // The offset named is fileOffset(), the cursor's position in the file, where the missing bytes
    // were expected.
    if (count > remaining())
        fail("it ends early: " + std::to_string(count) + " more bytes were expected at offset " +
             std::to_string(fileOffset()));
}

void FinniganBytes::fail(const std::string& problem) const
{
    // fileOffset_ is where the structure starts, not the cursor, so this text names the
    // structure's start; the file's fail then adds path and version and throws.
    file_.fail("cannot understand " + structure_ + " at offset " + std::to_string(fileOffset_) + ": " + problem);
}

}  // namespace vemo
