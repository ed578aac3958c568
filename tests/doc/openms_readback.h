// Reading an exported mzML file back with OpenMS, an independent reader: FileInfo checks the index
// and the schema, and FileConverter reads every spectrum and writes it out again in OpenMS's own
// words, which is parsed here spectrum by spectrum.
#pragma once

#include "support/test_support.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace doctest {

struct ReadBackSpectrum {
    QString id;
    int msLevel = 0;
    double retentionTimeSeconds = -1;
    bool centroid = false;
    QString polarity;  // "+", "-" or empty
    std::vector<double> mz;
    std::vector<double> intensity;
    QString mobilityAccession;  // MS:1002815 (1/K0) or MS:1002476 (drift time); empty for none
    std::optional<double> mobility;
    bool hasPrecursor = false;
    QString precursorRef;
    std::optional<double> isolationTarget, lowerOffset, upperOffset, collisionEnergy;
    QString activationAccession;
};

// Runs an OpenMS command-line tool; fails the test with a hint when OpenMS is not installed.
testsupport::ProcessResult openMs(const QString& tool, const QStringList& args);

// Every spectrum of `mzml` as OpenMS read it (through FileConverter into `scratchFolder`).
std::vector<ReadBackSpectrum> readWithOpenMs(const QString& mzml, const QString& scratchFolder);

// Problems of the indexed-mzML wrapper, checked byte by byte: every index offset points at the
// <spectrum> element of its id, the index-list offset at <indexList>, and the SHA-1 checksum covers
// the file up to and including "<fileChecksum>". Empty when all is right.
QStringList indexProblems(const QString& mzml);

}  // namespace doctest
