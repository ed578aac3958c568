// ventrel-doc: summary, look-up indexes and mzML export of the LC/MS documents ventrel writes.
#include "tools/doc/doc_command_line.h"
#include "tools/doc/document_indexes.h"
#include "tools/doc/document_summary.h"
#include "tools/doc/interruption.h"
#include "tools/doc/mzml_export.h"
#include "tools/doc/summary_report.h"

#include <clocale>
#include <exception>
#include <iostream>
#include <new>

namespace {

using namespace doctool;

// Opens the document read-only, then prints either the JSON or the plain-text report of the same
// summary.
int runInfo(const DocCommandLine& line)
{
    LcmsDocument document(line.document, SqliteConnection::Access::ReadOnly);
    const DocumentSummary summary = summarizeDocument(document);
    std::cout << (line.json ? summaryJson(summary) : summaryText(summary));
    return 0;
}

int runIndex(const DocCommandLine& line)
{
    // Read-write access is needed because this command creates indexes in the document.
    LcmsDocument document(line.document, SqliteConnection::Access::ReadWrite);
    int added = 0;
    for (const IndexOutcome& outcome : addLookupIndexes(document)) {
        // Both labels are nine characters wide, so the index names line up in one column.
        std::cout << (outcome.added ? "added    " : "present  ") << outcome.name << " on " << outcome.table << "("
                  << outcome.columns << ")\n";
        added += outcome.added ? 1 : 0;
    }
    // The count chooses the wording: 0 gives "every index was already present", 1 gives "1 index
    // added" and 3 gives "3 indexes added".
    std::cout << line.document << ": "
              << (added == 0 ? std::string("every index was already present")
                             : std::to_string(added) + (added == 1 ? " index" : " indexes") + " added")
              << "\n";
    return 0;
}

int runMzml(const DocCommandLine& line)
{
    // The MzmlOptions fields are filled from the zlib and profile flags, in that order.
    const MzmlExportResult result =
        exportMzml(line.document, line.output, line.acquisition, MzmlOptions{line.zlib, line.profile});
    std::cout << "wrote " << line.output << ": acquisition " << result.acquisitionId << ", " << result.spectra
              << " spectra, " << result.points << " points\n";
    return 0;
}

// The interruption message: what was left as it was.
std::string interruptedMessage(Command command)
{
    // Index and Mzml name what the interruption left unchanged. Every other command gets the bare
    // word.
    switch (command) {
        case Command::Index:
            return "interrupted; no index was added";
        case Command::Mzml:
            return "interrupted; no output was written";
        default:
            return "interrupted";
    }
}

int run(const DocCommandLine& line)
{
    switch (line.command) {
        case Command::Help:
            std::cout << docUsageText;
            return 0;
        case Command::Version:
            std::cout << "ventrel-doc " VENTREL_VERSION "\n";
            return 0;
        case Command::Info:
            return runInfo(line);
        case Command::Index:
            return runIndex(line);
        case Command::Mzml:
            return runMzml(line);
    }
    // Reached only when the command holds a value outside the listed cases. It uses status 2, the
    // same as other unexpected failures.
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Numbers are read and written with '.', whatever the user's locale.
    std::setlocale(LC_ALL, "C");
    // argv[0], the program name, is left out of the parsed arguments.
    const ParsedCommandLine parsed = parseDocCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.commandLine) {
        std::cerr << "ventrel-doc: " << parsed.error << "\nTry 'ventrel-doc -h' for more information.\n";
        return 1;
    }
    const DocCommandLine& line = *parsed.commandLine;
    // Signal handling is installed only after a valid command line has been parsed, and before any
    // document is opened.
    watchForInterruption();
    try {
        const int status = run(line);
        // A full disk or a closed pipe behind standard output is a failure, not a summary shown.
        if (!std::cout.flush()) {
            std::cerr << "ventrel-doc: cannot write to standard output\n";
            return 1;
        }
        // Exit statuses are 0 on success and 1 for usage errors, ToolError and failed output.
        // Status 2 is kept for running out of memory and other unexpected exceptions.
        return status;
    } catch (const ToolError& error) {
        // An interrupted read or export ends as a ToolError. When a signal was seen, its own
        // message replaces the one from SQLite or the writer.
        if (interruptionRequested())
            std::cerr << "ventrel-doc: " << interruptedMessage(line.command) << "\n";
        else
            std::cerr << "ventrel-doc: " << error.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "ventrel-doc: out of memory\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "ventrel-doc: unexpected error: " << error.what() << "\n";
        return 2;
    }
}
