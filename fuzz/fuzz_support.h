// What the fuzz targets share: the Qt core application that file, SQL and signal code expect, and a
// private folder for the inputs that readers can only take as files.
#pragma once

#include "app/console.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace fuzzing {

// Swallows what the code under test prints.
class SilentConsole : public Console {
protected:
    void writeOut(const QByteArray&) override {}
    void writeErr(const QByteArray&) override {}
};

// Creates the Qt core application once (when the process has none) and, in a libFuzzer program,
// silences Qt's own warnings, which would otherwise flood the fuzzer's output.
void ensureApplication();

// This process's private folder (removed when the process ends).
QString scratchDirectory();

// Writes `data` to `name` in the scratch folder, replacing what an earlier input left there, and
// returns its path.
QString writeInput(const std::uint8_t* data, std::size_t size, const QString& name);

// Removes everything from the scratch folder (what a target's code under test wrote there).
void clearScratchDirectory();

// Runs `read`, letting pass the failures the run control reports as an error with status 1 or 2 (text
// failures and exceptions). An allocation failure or a length error still ends the program: a declared
// size that makes no sense must be refused before anything is allocated for it.
template <typename Read>
void allowReportedFailures(Read&& read)
{
    try {
        read();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::length_error&) {
        throw;
    } catch (const std::exception&) {
    } catch (const QString&) {
    }
}

}  // namespace fuzzing
