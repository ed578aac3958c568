// The run options: filled by the command line, adjusted by the environment options and handed by the
// conversion drivers to the readers field by field.
#pragma once

#include "readers/text/bounding_box.h"

#include <QMultiMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

struct RunSettings {
    // Values of outputFormat.
    static constexpr int32_t TextOutput = 1;
    static constexpr int32_t SQLiteOutput = 2;
    // Values of filterMethod.
    static constexpr int32_t FixedThreshold = 1;
    static constexpr int32_t AutomaticThreshold = 2;
    // Values of scanRateMode.
    static constexpr int32_t GivenScanRate = 1;
    static constexpr int32_t AutomaticScanRate = 2;

    int32_t outputFormat = SQLiteOutput;
    bool appendOutput = false;
    double acquisitionTime = 0.0;
    int32_t filterMethod = FixedThreshold;
    int32_t scanRateMode = GivenScanRate;
    double filterThreshold = 0.0;
    std::map<int32_t, double> functionThresholds;  // function number (1-based) -> threshold
    double scanRateBase = 0.0;                     // scans per minute; 0 = no reduction
    double scanRateLogCoefficient = 0.0;
    int32_t uvMsRatio = 0;             // desired UV/MS scan number ratio; 0 = none
    double saturationThreshold = 0.0;  // UNIFI peaks above it are marked saturated; 0 = none
    bool convertUV = false;
    int32_t mode = 0;          // nolda::Mode
    int32_t solution = 0;      // nolda::Solution
    int32_t device = 0;        // nolda::Device
    QString radioMeasurement;  // a radio measurement file, or one digit naming an analog channel
    bool profile = false;      // keep profile spectra instead of centroided ones
    double lockMass = 0.0;     // m/z; 0 = not given
    double lockMassTolerance = 0.5;
    QString polarity;  // "pos", "neg" or empty (no polarity filter)
    std::vector<int32_t> lowEnergyFunctions{1};
    std::vector<int32_t> highEnergyFunctions{2};
    std::vector<int32_t> lockMassFunctions{3};
    // Keys ascending; among equal keys the value added last comes first (QMultiMap::insert order).
    QMultiMap<QString, QString> customInfo;
    QStringList customInfoFiles;  // the JSON files read for -i ("jsonfile:"), kept for the path checks
    QString unifiToken;
    QString unifiId;
    QString unifiUrl = defaultUnifiUrl();
    QString unifiHeaders;
    QString boundingBoxFile;
    orvo::BoundingBoxTable boundingBoxes;  // loaded from boundingBoxFile when a conversion starts
    // Not an option: set when a second acquisition of the same input follows the first into the output,
    // so that a text dump goes on after the first instead of replacing it (a document appends anyway).
    bool appendTextDump = false;

    // The UNIFI API base address used when none is given.
    static QString defaultUnifiUrl() { return QStringLiteral("https://localhost:50034/unifi/v1"); }
};
