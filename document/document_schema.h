// The LC/MS document's tables and its format version stamp.
//
// A document is one SQLite file of 22 tables without declared foreign keys; the writer keeps the
// references between them. The stamp is three text rows in `info`.
#pragma once

#include <QStringList>

class QSqlDatabase;

namespace orvo {

// The format version this program writes: 0.9.0.
constexpr unsigned documentFormatMajor = 0;
constexpr unsigned documentFormatMinor = 9;
constexpr unsigned documentFormatPatch = 0;

struct DocumentVersion {
    unsigned formatMajor = 0;
    unsigned formatMinor = 0;
    unsigned formatPatch = 0;

    bool operator==(const DocumentVersion& other) const
    {
        return formatMajor == other.formatMajor && formatMinor == other.formatMinor && formatPatch == other.formatPatch;
    }
    bool operator!=(const DocumentVersion& other) const { return !(*this == other); }
    // At least `major`.`minor`?
    bool isAtLeast(unsigned major, unsigned minor) const
    {
        return formatMajor > major || (formatMajor == major && formatMinor >= minor);
    }
    // "major.minor.patch"
    QString text() const;
};

// The 22 CREATE statements, in the order they are run. Their texts are part of the format (other
// tools compare schemas textually), irregular spacing included.
const QStringList& documentSchemaStatements();

// Creates every table and stamps the version, inside the caller's transaction. Stops at the first
// table that cannot be created (logged at CRITICAL level); all three version rows are attempted.
bool createDocumentSchema(QSqlDatabase& database);

// Reads the stamp; a missing row leaves its number at 0. False when a query fails (no `info` table).
bool readDocumentVersion(QSqlDatabase& database, DocumentVersion& version);

}  // namespace orvo
