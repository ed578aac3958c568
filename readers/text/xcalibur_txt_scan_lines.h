// The lines of an Xcalibur text export that carry values, and how their values are found.
//
// The export writes one value per position on fixed-shape lines, e.g.
//   ScanHeader # 12
//   start_time = 1.234567, end_time = 0.000000, packet_type = 0
//   Precursor Mass = 445.1200
//   Collision Energy = 35.00
//   Polarity Positive Profile Full Scan
//   Packet # 0, intensity = 1523.7, mass/position = 445.120361
// (the precursor and energy lines end with a space after each value), so values are found by
// counting single spaces from the start of the line, not by field names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvo::xcaliburtxt {

inline bool startsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

// Where the text after the `count`-th space of `line` begins, counting spaces from `from`; npos when
// the line has fewer spaces.
std::size_t afterSpaces(std::string_view line, std::size_t count, std::size_t from = 0);

// The value at `start`: up to the next space, tab, carriage return, line feed or the end of the line.
// Empty when `start` is npos or past the end.
std::string_view valueAt(std::string_view line, std::size_t start);

// "ScanHeader # <index>": pieces separated by runs of spaces, the first exactly "ScanHeader", the
// third an unsigned decimal number that fits a scan id. On failure `index` holds the number read
// from the third piece, or 0 when there is none.
bool parseScanIndex(std::string_view line, uint32_t& index);

// "Packet ...": intensity after the 5th space up to the next comma, m/z the value after the third
// space following that comma.
bool parsePacket(std::string_view line, double& mz, float& intensity);

// "start_time ...": the text after the 2nd space up to the next comma (or the end of the line).
bool parseStartTime(std::string_view line, double& minutes);

// "Precursor Mass ...": the MS level follows from the number of spaces on the line: fewer than 4,
// level 1 without a precursor; exactly 4, level 2 with the precursor after the 3rd space; exactly 6,
// level 3 with the precursor after the 5th space. Any other shape, or a precursor that is not a
// number, gives false.
bool parsePrecursorMasses(std::string_view line, int& msLevel, double& precursorMz);

// "Collision Energy ...": the energy after the 3rd space at level 2, after the 5th at level 3; at
// other levels there is none and `energy` is left as it is.
bool parseCollisionEnergy(std::string_view line, int msLevel, double& energy);

enum class DataKind { Centroid, Profile };

// "Polarity ...": the word after the 2nd space, up to the next space, must be "Profile" or "Cenrtoid"
// (the export's own spelling; "Centroid" is not accepted).
bool parseDataKind(std::string_view line, DataKind& kind);

}  // namespace orvo::xcaliburtxt
