/*
 * Finds the values on the fixed-shape lines of an Xcalibur text export by counting spaces.
 * afterSpaces gives where a value starts, and valueAt or textUpToComma where it ends. The parse
 * functions pass the text to the locale-independent number parsing and return false rather than
 * throw; the converter turns a false into a message.
 */
#include "readers/text/xcalibur_txt_scan_lines.h"

#include "readers/text/text_number_parsing.h"

#include <algorithm>
#include <limits>

namespace orvo::xcaliburtxt {

namespace {

bool endsValue(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// From `start` up to the next comma, or to the end of the line when there is none.
std::string_view textUpToComma(std::string_view line, std::size_t start)
{
    // A failed afterSpaces passes npos and gives an empty text, which the number parsing refuses.
    if (start == std::string_view::npos || start > line.size())
        return std::string_view();
    const std::size_t comma = line.find(',', start);
    // For "start_time = 1.234567, end_time = ..." from 13, the result is "1.234567".
    return line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
}

// The next piece of a line split at runs of spaces, or empty at the end.
std::string_view nextPiece(std::string_view line, std::size_t& position)
{
    // Only spaces separate pieces; a tab is part of a piece.
    while (position < line.size() && line[position] == ' ')
        ++position;
    const std::size_t start = position;
    while (position < line.size() && line[position] != ' ')
        ++position;
    return line.substr(start, position - start);
}

// Digits only, and small enough for a scan id (a signed 32-bit number).
bool parseUnsignedIndex(std::string_view text, uint32_t& index)
{
    if (text.empty())
        return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so the value stays far below the uint64 limit and cannot wrap.
        if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return false;
    }
    index = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

std::size_t afterSpaces(std::string_view line, std::size_t count, std::size_t from)
{
    std::size_t position = from;
    // Each step moves just past one space, so adjacent spaces each count: in "a  b" the text after
    // the 2nd space starts at 3.
    for (std::size_t seen = 0; seen < count; ++seen) {
        position = line.find(' ', position);
        if (position == std::string_view::npos)
            return std::string_view::npos;
        ++position;
    }
    return position;
}

std::string_view valueAt(std::string_view line, std::size_t start)
{
    if (start == std::string_view::npos || start > line.size())
        return std::string_view();
    std::size_t end = start;
    while (end < line.size() && !endsValue(line[end]))
        ++end;
    return line.substr(start, end - start);
}

bool parseScanIndex(std::string_view line, uint32_t& index)
{
    index = 0;
    std::size_t position = 0;
    const std::string_view first = nextPiece(line, position);
    nextPiece(line, position);
    const std::string_view third = nextPiece(line, position);
    const bool numeric = parseUnsignedIndex(third, index);
    // Both checks run first, so index is set from the third piece even when the first piece is
    // wrong.
    return first == "ScanHeader" && numeric;
}

bool parsePacket(std::string_view line, double& mz, float& intensity)
{
    // For "Packet # 0, intensity = 1523.7, mass/position = 445.120361", the 5th space is at 23, so
    // the intensity is "1523.7" from 24 to the comma at 30. The 3rd space after that comma is at
    // 47, so the m/z starts at 48.
    const std::size_t intensityStart = afterSpaces(line, 5);
    if (intensityStart == std::string_view::npos)
        return false;
    const std::size_t comma = line.find(',', intensityStart);
    if (comma == std::string_view::npos)
        return false;  // the m/z part is missing
    const std::string_view mzText = valueAt(line, afterSpaces(line, 3, comma + 1));
    // The intensity is parsed first; when it fails, mz is not touched.
    return textinput::parseFloat(line.substr(intensityStart, comma - intensityStart), intensity) &&
           textinput::parseDouble(mzText, mz);
}

bool parseStartTime(std::string_view line, double& minutes)
{
    return textinput::parseDouble(textUpToComma(line, afterSpaces(line, 2)), minutes);
}

bool parsePrecursorMasses(std::string_view line, int& msLevel, double& precursorMz)
{
    // "Precursor Mass = 445.1200 " with its trailing space has 4 spaces, which gives level 2 with
    // the value after the 3rd space. A level-3 line holds two values, and only the second, after
    // the 5th space, is kept.
    const auto spaces = std::count(line.begin(), line.end(), ' ');
    if (spaces < 4) {
        msLevel = 1;
        return true;
    }
    std::size_t valueSpace = 0;
    int level = 0;
    if (spaces == 4) {
        valueSpace = 3;
        level = 2;
    } else if (spaces == 6) {
        valueSpace = 5;
        level = 3;
    } else {
        return false;
    }
    if (!textinput::parseDouble(valueAt(line, afterSpaces(line, valueSpace)), precursorMz))
        return false;
    msLevel = level;
    return true;
}

bool parseCollisionEnergy(std::string_view line, int msLevel, double& energy)
{
    if (msLevel != 2 && msLevel != 3)
        return true;  // no energy at this level: whatever the block holds stays
    // The same positions as the precursor values on the matching Precursor Mass line.
    const std::size_t valueSpace = msLevel == 2 ? 3 : 5;
    return textinput::parseDouble(valueAt(line, afterSpaces(line, valueSpace)), energy);
}

bool parseDataKind(std::string_view line, DataKind& kind)
{
    // Unlike the other values, the word ends only at a space: "Profile\tFull" is not "Profile".
    const std::size_t start = afterSpaces(line, 2);
    if (start == std::string_view::npos)
        return false;
    const std::size_t end = line.find(' ', start);
    // With no space after the word, npos takes the word up to the end of the line.
    const std::string_view word = line.substr(start, end == std::string_view::npos ? end : end - start);
    if (word == "Profile") {
        kind = DataKind::Profile;
        return true;
    }
    if (word == "Cenrtoid") {
        kind = DataKind::Centroid;
        return true;
    }
    return false;
}

}  // namespace orvo::xcaliburtxt
