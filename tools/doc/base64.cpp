/*
 * Encodes bytes as padded base64 and appends the text to the caller's string. The string is grown
 * once to its final size and then written through a pointer.
 */
#include "tools/doc/base64.h"

namespace doctool {

void appendBase64(const unsigned char* data, size_t size, std::string& out)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t start = out.size();
    // Every started group of 3 bytes gives 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.resize(start + (size + 2) / 3 * 4);
    char* to = &out[start];
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned word = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        *to++ = alphabet[word >> 18];
        *to++ = alphabet[(word >> 12) & 63];
        *to++ = alphabet[(word >> 6) & 63];
        *to++ = alphabet[word & 63];
    }
    // One leftover byte gives two characters and "==". Two leftover bytes give three characters
    // and "=".
    if (i < size) {
        const bool two = i + 1 < size;
        const unsigned word = (data[i] << 16) | (two ? data[i + 1] << 8 : 0);
        *to++ = alphabet[word >> 18];
        *to++ = alphabet[(word >> 12) & 63];
        *to++ = two ? alphabet[(word >> 6) & 63] : '=';
        *to++ = '=';
    }
}

}  // namespace doctool
