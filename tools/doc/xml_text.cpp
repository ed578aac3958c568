/*
 * Appends text to out, replacing the five XML special characters with entity references and
 * replacing control characters that XML 1.0 forbids with '?'. The result fits in element text or
 * in an attribute quoted either way. Bytes from 0x80 up pass through unchanged, so multi-byte
 * UTF-8 stays intact.
 */
#include "tools/doc/xml_text.h"

namespace doctool {

void appendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // Control characters other than tab, newline and return are not allowed in XML 1.0.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += '?';
                else
                    out += c;
        }
    }
}

}  // namespace doctool
