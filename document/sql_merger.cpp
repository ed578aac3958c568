// Design rules of the merge:
//  1. The first input is copied file-wise; every further input is appended row by row, table by
//     table, through prepared statements on the native SQLite connections.
//  2. Before an input is merged, the largest id of every table in the output is its offset: an
//     input row's own id becomes id + offset of its table, and each id it refers to becomes that id
//     + offset of the referenced table, so every reference resolves in the output. 0 as "no parent"
//     stays 0. Ids are signed 32-bit; an id that would not fit stops the merge (no wrap-around).
//  3. The output is a new document: written aside (starting as an exact copy of the first input) and
//     put in place only when every input was merged, so a failed or stopped merge leaves the output
//     path as it was.
//  4. Inputs are never written to: the output may not be one of them, an input that does not exist is
//     an error instead of being created empty, and each is read in one read transaction.
#include "document/sql_merger.h"

#include "diag/log.h"
#include "document/document_database.h"
#include "document/document_schema.h"
#include "document/merge_steps.h"
#include "document/native_statement.h"
#include "document/sql_text.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QVariant>
#include <limits>

namespace orvo {

class SQLMergerPrivate {
public:
    // Version of the output document, read again for every input.
    int32_t outMajor = 0;
    int32_t outMinor = 0;
    int32_t outPatch = 0;
    // Largest id per table in the output before the current input; absent tables count as 0.
    QMap<QString, qint64> keyOffsets;

    bool openCopyOfFirstInput(DocumentDatabase& out, const QString& input, const QString& output);
    bool mergeInput(DocumentDatabase& out, const QString& input, const QString& output);
    bool checkVersions(DocumentDatabase& in, DocumentDatabase& out, const QString& input, const QString& output);
    bool fillKeyOffsets(DocumentDatabase& out);
    bool runStep(const MergeStep& step, DocumentDatabase& in, DocumentDatabase& out);
    bool copyRows(const MergeStep& step, const QString& select, const QString& insert, sqlite3* in,
                  DocumentDatabase& out);
    DocumentVersion outVersion() const
    {
        return {static_cast<unsigned>(outMajor), static_cast<unsigned>(outMinor), static_cast<unsigned>(outPatch)};
    }
};

namespace {

void logError(const QString& message)
{
    log(kelt::log::ERROR, message);
}

bool tableExists(DocumentDatabase& db, const QString& table)
{
    QSqlQuery query(db.connection());
    query.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    query.addBindValue(table);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

// The file a path names: its canonical path when it exists, else its cleaned absolute path (a missing
// input named as the output would otherwise come into being as the copy of the first input, and
// then be merged into itself).
QString fileIdentity(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// True when `output` names the same file as one of `inputs`.
bool outputIsAnInput(const QStringList& inputs, const QString& output)
{
    const QString target = fileIdentity(output);
    for (const QString& input : inputs)
        if (fileIdentity(input) == target)
            return true;
    return false;
}

}  // namespace

SQLMerger::SQLMerger(QObject* parent) : QObject(parent), d(std::make_unique<SQLMergerPrivate>()) {}

SQLMerger::~SQLMerger() = default;

bool SQLMerger::mergeDocuments(const QStringList& inputs, const QString& output)
{
    if (inputs.isEmpty()) {
        logError(QStringLiteral("No file to copy"));
        logError(QStringLiteral("Unable to copy first file"));
        return false;
    }
    // The merged document replaces the file at the output path: were that an input, it would be lost.
    if (outputIsAnInput(inputs, output)) {
        logError(QStringLiteral("The output document '%1' is also an input of the merge; choose another output file")
                     .arg(output));
        return false;
    }
    DocumentDatabase out(QStringLiteral("lcms/db_document_out"));
    if (!d->openCopyOfFirstInput(out, inputs.first(), output))
        return false;
    for (int i = 1; i < inputs.size(); ++i) {
        if (!d->mergeInput(out, inputs[i], output))
            return false;  // `out` is dropped unclosed: nothing reaches the output path
    }
    // The merged rows reach the file only with the commit; a failed one is logged and no success.
    return out.close();
}

bool SQLMergerPrivate::openCopyOfFirstInput(DocumentDatabase& out, const QString& input, const QString& output)
{
    // A missing first input is no file to copy; the output is not touched.
    const DocumentDatabase::CopyOutcome outcome =
        QFileInfo(input).isFile() ? out.openCopy(input, output) : DocumentDatabase::CopyOutcome::CopyFailed;
    switch (outcome) {
        case DocumentDatabase::CopyOutcome::Opened:
            return true;
        case DocumentDatabase::CopyOutcome::CopyFailed:
            logError(QStringLiteral("Unable to copy '%1' into '%2'").arg(input, output));
            logError(QStringLiteral("Unable to copy first file"));
            return false;
        case DocumentDatabase::CopyOutcome::OpenFailed:
            break;
    }
    logError(QStringLiteral("Unable to open document '%1'").arg(output));
    return false;
}

bool SQLMergerPrivate::mergeInput(DocumentDatabase& out, const QString& input, const QString& output)
{
    // Opening a missing file would create it as an empty document and merge nothing.
    if (!QFileInfo(input).isFile()) {
        logError(QStringLiteral("Unable to open document '%1'").arg(input));
        return false;
    }
    DocumentDatabase in(QStringLiteral("lcms/db_document_in"));
    if (!in.openForReading(input)) {
        logError(QStringLiteral("Unable to open document '%1'").arg(input));
        return false;
    }
    if (!checkVersions(in, out, input, output))
        return false;
    if (!fillKeyOffsets(out)) {
        logError(QStringLiteral("Unable to fill primary keys"));
        return false;
    }
    for (const MergeStep& step : mergeSteps()) {
        if (!runStep(step, in, out)) {
            logError(QString::fromLatin1(step.failure));
            return false;
        }
    }
    return true;
}

bool SQLMergerPrivate::checkVersions(DocumentDatabase& in, DocumentDatabase& out, const QString& input,
                                     const QString& output)
{
    DocumentVersion inVersion;
    DocumentVersion outVersionRead;
    bool matched = false;
    if (!readDocumentVersion(in.connection(), inVersion)) {
        logError(QStringLiteral("Unable to read in document version"));
    } else if (!readDocumentVersion(out.connection(), outVersionRead)) {
        logError(QStringLiteral("Unable to read out document version"));
    } else {
        outMajor = static_cast<int32_t>(outVersionRead.formatMajor);
        outMinor = static_cast<int32_t>(outVersionRead.formatMinor);
        outPatch = static_cast<int32_t>(outVersionRead.formatPatch);
        matched = inVersion == outVersion();
        if (!matched)
            logError(QStringLiteral("Document version mismatch, In: ") + inVersion.text() + QStringLiteral(" Out: ") +
                     outVersion().text());
    }
    if (!matched)
        logError(QStringLiteral("Cannot match file versions") +
                 QStringLiteral(" between '%1' and '%2'").arg(input, output));
    return matched;
}

bool SQLMergerPrivate::fillKeyOffsets(DocumentDatabase& out)
{
    keyOffsets.clear();
    bool filled = true;
    for (const QString& table : offsetTables()) {
        // Older layouts may lack the tables merged since; they then hold no ids. Before 0.8 there are
        // no saturated points, and their step is skipped as well.
        if ((table == QLatin1String("scan_group_chunk_ccs") || table == QLatin1String("mrm_transition")) &&
            !tableExists(out, table))
            continue;
        if (table == QLatin1String("ms_saturated_data") && !outVersion().isAtLeast(0, 8))
            continue;
        QSqlQuery query(out.connection());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(QStringLiteral("id"), table))) {
            reportQueryError(query);
            logError(QStringLiteral("Unable to get maximum value for key: %1 in table: %2").arg("id", table));
            keyOffsets.insert(table, -1);
            filled = false;
            continue;
        }
        keyOffsets.insert(table, query.next() ? query.value(0).toLongLong() : 0);
    }
    return filled;
}

bool SQLMergerPrivate::runStep(const MergeStep& step, DocumentDatabase& in, DocumentDatabase& out)
{
    QString select = QString::fromLatin1(step.select);
    QString insert = QString::fromLatin1(step.insert);
    switch (step.kind) {
        case MergeStep::Plain:
            break;
        case MergeStep::SaturatedData:
            if (!outVersion().isAtLeast(0, 8))
                return true;
            break;
        case MergeStep::OptionalTable:
            if (!tableExists(in, QString::fromLatin1(step.table)))
                return true;
            break;
        case MergeStep::MsmsScanData: {
            QSqlQuery check(in.connection());
            if (!check.exec(QString::fromLatin1(msmsScanDataColumnCheck))) {
                reportQueryError(check);
                logError(QStringLiteral("Unable to get msms_scandata"));
                return false;
            }
            if (!outVersion().isAtLeast(0, 9)) {
                select = QString::fromLatin1(msmsScanDataSelectBefore09);
                insert = QString::fromLatin1(msmsScanDataInsertBefore09);
            }
            break;
        }
    }
    return copyRows(step, select, insert, in.nativeConnection(), out);
}

namespace {

// Binds column `column` of the current input row, shifted by `offset`. False (logged) when the
// shifted id does not fit a signed 32-bit integer.
bool bindShifted(sqlite3_stmt* insert, sqlite3_stmt* select, const ShiftedColumn& shift, qint64 offset,
                 const char* table)
{
    const int index = shift.column + 1;
    if (sqlite3_column_type(select, shift.column) == SQLITE_NULL) {
        sqlite3_bind_null(insert, index);
        return true;
    }
    const sqlite3_int64 id = sqlite3_column_int64(select, shift.column);
    if (shift.zeroMeansNone && id == 0) {
        sqlite3_bind_int64(insert, index, 0);
        return true;
    }
    // Both are range-checked before the addition, which could overflow for 64-bit row ids.
    const bool idFits = id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max();
    const bool offsetFits =
        offset >= std::numeric_limits<int32_t>::min() && offset <= std::numeric_limits<int32_t>::max();
    const sqlite3_int64 shifted = idFits && offsetFits ? id + offset : 0;
    if (!idFits || !offsetFits || shifted < std::numeric_limits<int32_t>::min() ||
        shifted > std::numeric_limits<int32_t>::max()) {
        logError(QStringLiteral("Id overflow in table %1, column %2: %3 shifted by %4 does not fit a signed 32-bit id")
                     .arg(QString::fromLatin1(table), QString::fromUtf8(sqlite3_column_name(select, shift.column)))
                     .arg(id)
                     .arg(offset));
        return false;
    }
    sqlite3_bind_int64(insert, index, shifted);
    return true;
}

}  // namespace

bool SQLMergerPrivate::copyRows(const MergeStep& step, const QString& select, const QString& insert, sqlite3* in,
                                DocumentDatabase& out)
{
    NativeStatement reader;
    if (!reader.prepare(in, select)) {
        reportQueryError(reader.errorText(), select);
        logError(QStringLiteral("Unable to get ") + QString::fromLatin1(step.getName));
        return false;
    }
    NativeStatement writer;
    if (!writer.prepare(out.nativeConnection(), insert)) {
        reportQueryError(writer.errorText(), insert);
        logError(QStringLiteral("Unable to prepare ") + QString::fromLatin1(step.writeName));
        return false;
    }
    const qint64 keyOffset = keyOffsets.value(QString::fromLatin1(step.key.offsetTable), 0);
    const qint64 referenceOffset =
        step.reference.column >= 0 ? keyOffsets.value(QString::fromLatin1(step.reference.offsetTable), 0) : 0;
    sqlite3_stmt* source = reader.get();
    sqlite3_stmt* target = writer.get();
    const int columns = sqlite3_column_count(source);

    int result;
    int rowsSinceCacheCheck = 0;
    while ((result = sqlite3_step(source)) == SQLITE_ROW) {
        if (++rowsSinceCacheCheck == 16384) {
            rowsSinceCacheCheck = 0;
            out.boundPageCache();
        }
        for (int column = 0; column < columns; ++column) {
            if (column != step.key.column && column != step.reference.column)
                sqlite3_bind_value(target, column + 1, sqlite3_column_value(source, column));
        }
        if (!bindShifted(target, source, step.key, keyOffset, step.table) ||
            (step.reference.column >= 0 && !bindShifted(target, source, step.reference, referenceOffset, step.table)))
            return false;
        if (sqlite3_step(target) != SQLITE_DONE) {
            reportQueryError(writer.errorText(), insert);
            logError(QStringLiteral("Unable to insert ") + QString::fromLatin1(step.writeName));
            return false;
        }
        sqlite3_reset(target);
    }
    if (result != SQLITE_DONE) {
        reportQueryError(reader.errorText(), select);
        logError(QStringLiteral("Unable to get ") + QString::fromLatin1(step.getName));
        return false;
    }
    return true;
}

}  // namespace orvo
