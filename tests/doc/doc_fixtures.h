// Documents of every input kind the project reads, made the way users make them (ventrel on a
// sample or on the builders' inputs), and running ventrel-doc on them.
#pragma once

#include "support/test_support.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace doctest {

// One kind of document. A new input kind is one more entry of documentKinds().
struct DocumentKind {
    std::string name;
    // Writes the document into the folder and returns its path; fails the test when ventrel fails.
    std::function<QString(const QString& folder)> make;
    // What the kind should show, for checks that differ by kind.
    bool hasMobility = false;
};

const std::vector<DocumentKind>& documentKinds();
const DocumentKind& documentKind(const std::string& name);
// Test names print a kind by its name.
inline void PrintTo(const DocumentKind& kind, std::ostream* out)
{
    *out << kind.name;
}

// A document written by the exporter from a hand-built acquisition: a Waters drift-time run (mobility
// chunks holding drift times) with an HCD MS/MS scan in an isolation window, a negative scan, UV scans
// and fluorescence traces: what no reader on this branch writes yet.
QString writeDriftTimeDocument(const QString& path);

// Runs ventrel (`args`) and fails the current test unless it succeeds.
void convert(const QStringList& args);

testsupport::ProcessResult ventrelDoc(const QStringList& args, const QString& workDir = QString());

// "name (status N): stderr" for failure messages.
std::string describe(const testsupport::ProcessResult& result);

}  // namespace doctest
