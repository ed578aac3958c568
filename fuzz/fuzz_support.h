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
QString writeInput(const QByteArray& content, const QString& name);

// An input that stands for two files and a choice: byte 0 is the choice, bytes 1 to 4 the length of
// the first file (little-endian), then the first file, then the second. A length beyond the input
// gives the first file all that is left. Seeds are packed with, for instance,
//   python3 -c 'import struct,sys; a,b=(open(f,"rb").read() for f in sys.argv[1:3]);
//     sys.stdout.buffer.write(bytes([0])+struct.pack("<I",len(a))+a+b)' FIRST SECOND > SEED
struct TwoFiles {
    std::uint8_t choice = 0;
    QByteArray first;
    QByteArray second;
};
TwoFiles splitInput(const std::uint8_t* data, std::size_t size);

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
