// Where a document written to a path really lands, and what is there now.
//
// A document is never written through the path it was named by: it is written aside and renamed over
// the file the path leads to. A symbolic link is followed to its final target, so the target is
// replaced and the link stays a link.
#pragma once

#include <QString>

namespace orvo {

// `path` with every symbolic link of its last component followed (as opening it would) and its
// directory written canonically; a path whose directory does not exist comes back absolute.
QString resolveOutputTarget(const QString& path);

// What a resolved target names now.
enum class OutputTargetKind {
    Missing,
    EmptyFile,
    SQLiteFile,  // a regular file that begins with the SQLite header
    OtherFile,   // a regular file that does not: text, another program's data, a short file
    Unreadable,  // a regular file whose first bytes cannot be read
    Directory,
    Special,  // a device, FIFO or socket
};
OutputTargetKind inspectOutputTarget(const QString& target);

// A kind no document may replace (Directory, Special) in words, for messages.
QString describeUnreplaceableKind(OutputTargetKind kind);

}  // namespace orvo
