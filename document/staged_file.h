// A file written aside and put in place by one rename, so that readers of the target see either the
// old file or the complete new one, never a part.
//
// Rules:
//  1. The temporary file is created exclusively (O_EXCL, mode 0600) beside the target, so it is on the
//     same file system and nobody can have put a file or a link there first.
//  2. publish() flushes the file to disk before the rename and the directory after it; the new file
//     gets the owner, group and permissions of the file it replaces where the system allows it (or
//     the permissions of any new file).
//  3. On every other way out the temporary file is removed: by discard(), by the destructor, and by
//     the interrupt handler if the process is stopped by a signal meanwhile.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvo {

class StagedFile {
public:
    StagedFile() = default;
    // Discards an unpublished file.
    ~StagedFile();
    Q_DISABLE_COPY(StagedFile)

    // Creates the empty temporary file for `target` (an already resolved path, see output_target.h).
    // False, with errorText(), when the directory does not allow it.
    bool create(const QString& target);
    bool isActive() const { return descriptor_ >= 0; }
    const QString& path() const { return path_; }
    const QString& target() const { return target_; }
    // The open temporary file, for writing into it directly.
    int descriptor() const { return descriptor_; }

    // True while path() still names the file this object created.
    bool isUntouched() const;
    // Takes the regular file now at path() as the one to publish or discard, for an owner that put a
    // file there on purpose (a document written aside and renamed over it). False when there is none.
    bool adoptFileAtPath();
    // Puts the file in place of the target (rules above). On failure the temporary file is removed,
    // the target is left as it was and errorText() tells why.
    bool publish();
    // Removes the temporary file; the target is not touched.
    void discard();

    const QString& errorText() const { return error_; }

private:
    bool fail(const QString& what);
    void releaseCleanup();

    QString target_;
    QString path_;
    QByteArray encodedPath_;
    int descriptor_ = -1;
    QString error_;
    int cleanupSlot_ = -1;  // the registration for removal on an interrupt
};

}  // namespace orvo
