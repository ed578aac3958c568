/*
 * Writes console lines as UTF-8 to the process's standard output and standard error.
 */
#include "app/console.h"

#include <cstdio>

namespace {

class StandardConsole : public Console {
protected:
    void writeOut(const QByteArray& bytes) override { write(stdout, bytes); }
    void writeErr(const QByteArray& bytes) override { write(stderr, bytes); }

private:
    static void write(FILE* stream, const QByteArray& bytes)
    {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
        // Flushing after every line keeps stdout and stderr lines in the order they were printed.
        std::fflush(stream);
    }
};

}  // namespace

void Console::printOut(const QString& line)
{
    writeOut(line.toUtf8() + '\n');
}

void Console::printErr(const QString& line)
{
    writeErr(line.toUtf8() + '\n');
}

Console& Console::standard()
{
    // Created on first use; every caller shares this one instance.
    static StandardConsole console;
    return console;
}
