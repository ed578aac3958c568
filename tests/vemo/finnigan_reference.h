// The real Thermo raw files of tests/data/thermo and what the vendor's own library hands out for them
// (NAME.vendor-reference.tsv.gz, described in that folder's README), for the tests that hold the decoder
// and the conversion to those values.
#pragma once

#include "support/test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline QString thermoData(const QString& name)
{
    return testDataDir() + "/thermo/" + name;
}

struct ThermoReferenceScan {
    int number = 0;
    double retentionTime = 0.0;  // minutes
    int msOrder = 0;
    bool centroid = false;
    std::string polarity, analyzer, ionization, scanMode;
    double lowMz = 0.0, highMz = 0.0;
    double totalIonCurrent = 0.0, basePeakMz = 0.0, basePeakIntensity = 0.0;
    double precursorMz = NAN, isolationWidth = NAN, collisionEnergy = NAN;  // NaN for MS1 scans
    std::string activation, filter;
    std::vector<std::pair<double, double>> points;      // P lines
    std::vector<std::pair<double, double>> labelPeaks;  // L lines
};

struct ThermoReference {
    std::map<std::string, std::vector<std::string>> header;  // "# key<TAB>values..." lines
    std::vector<ThermoReferenceScan> scans;
};

namespace thermo_reference_detail {

inline std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

inline double number(const std::string& text)
{
    if (text.empty())
        return NAN;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("reference: not a number: '" + text + "'");
    return value;
}

inline ThermoReferenceScan scanFrom(const std::vector<std::string>& f)
{
    if (f.size() != 21)
        throw std::runtime_error("reference: an S line has " + std::to_string(f.size()) + " fields");
    ThermoReferenceScan scan;
    scan.number = int(number(f[1]));
    scan.retentionTime = number(f[2]);
    scan.msOrder = int(number(f[3]));
    scan.centroid = f[4] == "1";
    scan.polarity = f[5];
    scan.analyzer = f[6];
    scan.ionization = f[7];
    scan.scanMode = f[8];
    scan.lowMz = number(f[9]);
    scan.highMz = number(f[10]);
    scan.totalIonCurrent = number(f[11]);
    scan.basePeakMz = number(f[12]);
    scan.basePeakIntensity = number(f[13]);
    scan.points.reserve(size_t(number(f[14])));
    scan.labelPeaks.reserve(size_t(number(f[15])));
    scan.precursorMz = number(f[16]);
    scan.isolationWidth = number(f[17]);
    scan.activation = f[18];
    scan.collisionEnergy = number(f[19]);
    scan.filter = f[20];
    return scan;
}

}  // namespace thermo_reference_detail

// Reads a gzip-compressed reference; throws std::runtime_error when it cannot.
inline ThermoReference readThermoReference(const QString& path)
{
    using namespace thermo_reference_detail;
    gzFile file = gzopen(path.toLocal8Bit().constData(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + path.toStdString());
    ThermoReference reference;
    std::string line;
    char buffer[4096];
    while (gzgets(file, buffer, sizeof buffer)) {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        line.pop_back();
        const std::vector<std::string> f = splitTabs(line);
        line.clear();
        if (f[0].rfind("# ", 0) == 0)
            reference.header[f[0].substr(2)] = std::vector<std::string>(f.begin() + 1, f.end());
        else if (f[0] == "S")
            reference.scans.push_back(scanFrom(f));
        else if ((f[0] == "P" || f[0] == "L") && f.size() == 3 && !reference.scans.empty())
            (f[0] == "P" ? reference.scans.back().points : reference.scans.back().labelPeaks)
                .emplace_back(number(f[1]), number(f[2]));
        else
            throw std::runtime_error("reference: a line not understood in " + path.toStdString());
    }
    gzclose(file);
    return reference;
}

// The reference of tests/data/thermo/NAME.RAW, read once per test program: the references are large.
inline const ThermoReference& thermoReference(const std::string& name)
{
    static std::map<std::string, ThermoReference> cache;
    auto found = cache.find(name);
    if (found == cache.end())
        found = cache
                    .emplace(name,
                             readThermoReference(thermoData(QString::fromStdString(name) + ".vendor-reference.tsv.gz")))
                    .first;
    return found->second;
}

// Whether `stored` (a value the file keeps in single precision) is the reference's value: the vendor hands
// it out widened to double and the reference prints that double, in rare cases (tiny values) with its last
// digit off, so both are compared at the precision the file stores.
inline bool sameStoredFloat(double stored, double reference)
{
    return float(stored) == float(reference);
}

// Expects `count` points (m/z within 1e-9 relative, intensities as stored) equal to `reference`, reporting
// the first that differs; returns the largest relative m/z difference.
inline double expectReferencePoints(size_t count, const double* mz, const double* intensity,
                                    const std::vector<std::pair<double, double>>& reference, const std::string& what)
{
    EXPECT_EQ(count, reference.size()) << what;
    double worst = 0.0;
    for (size_t i = 0; i < std::min(count, reference.size()); ++i) {
        const double difference = std::abs(mz[i] - reference[i].first) / reference[i].first;
        worst = std::max(worst, difference);
        if (difference > 1e-9 || !sameStoredFloat(intensity[i], reference[i].second)) {
            ADD_FAILURE() << what << " point " << i << ": decoded (" << mz[i] << ", " << intensity[i] << ") reference ("
                          << reference[i].first << ", " << reference[i].second << ")";
            break;
        }
    }
    return worst;
}

}  // namespace testsupport
