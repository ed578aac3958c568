// A temporary file that collects the pages of one energy's spectra while they download.
//
// It is created in the system temporary directory under a fresh name (prefix, six random letters,
// ".bin"), exclusively and readable by the owner only, so no other process can have made it beforehand
// or read along. It is removed when the object goes away, and also when the process is interrupted
// (Ctrl-C, SIGTERM, SIGHUP) while it exists.
#pragma once

#include <QFile>
#include <QString>

namespace orvo {

class TemporarySpectraFile {
public:
    // Creates and opens the file for reading and writing. `failureMessage` holds one placeholder (%1 or
    // another number) for the file name; it is thrown (as a QString) when no file can be made.
    TemporarySpectraFile(const QString& prefix, const QString& failureMessage);
    ~TemporarySpectraFile();
    TemporarySpectraFile(const TemporarySpectraFile&) = delete;
    TemporarySpectraFile& operator=(const TemporarySpectraFile&) = delete;

    QFile& file() { return file_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    QFile file_;
    int cleanupSlot_ = -1;
};

}  // namespace orvo
