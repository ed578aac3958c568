// Which reader an input goes to: the format key of the input path and the dispatch table's rows.
#pragma once

#include "app/run_settings.h"

#include <QString>

// The rows of the dispatch table, in the order they are tried.
enum class InputKind {
    UnifiSampleResult,   // a UNIFI sample result id was given (-U id:...)
    ThermoRawFile,       // "RAW" or "raw", a file, no '|' in the path
    WatersRawDirectory,  // "raw", a directory or a path with '|'
    MassLynxText,        // "TXT"
    XCaliburText,        // "txt"
    CsvSpectra,          // "csv"
    BrukerDirectory,     // "d": analysis.baf and/or analysis.tdf inside
    MzXml,               // "mzxml" in any case
    Unknown,
};

// "wiff|" or "wiff?" followed by what comes after ".wiff|" / ".wiff?" in the path, otherwise the suffix
// of the file name (the text after its last '.'; empty when there is none). Separators ending the path
// are passed over: "run.d/" has the key "d".
QString formatKey(const QString& inputPath);

// The first row of the dispatch table that the input matches. `isDirectory` tells whether the input
// path names an existing directory.
InputKind chooseInputKind(const QString& inputPath, bool isDirectory, const RunSettings& settings);
