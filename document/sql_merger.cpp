// Design rules of the merge:
//  1. The first input is copied file-wise; every further input is attached to the output's connection
//     and appended table by table, each with one INSERT … SELECT that shifts the ids in SQL: the rows
//     never leave SQLite. Rows arrive in the input's id order, as a copy row by row would give them.
//  2. Before an input is merged, the largest id of every table in the output is its offset: an
//     input row's own id becomes id + offset of its table, and each id it refers to becomes that id
//     + offset of the referenced table, so every reference resolves in the output. 0 as "no parent"
//     stays 0, NULL stays NULL. Ids are signed 32-bit; an id that would not fit makes the statement
//     fail, and the merge stops naming the first such id (no wrap-around).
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
#include <algorithm>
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
    bool copyTable(const MergeStep& step, const QString& select, sqlite3* in, DocumentDatabase& out);
    bool reportIdOverflow(const MergeStep& step, const QStringList& columns, sqlite3* db);
    DocumentVersion outVersion() const
    {
        return {static_cast<unsigned>(outMajor), static_cast<unsigned>(outMinor), static_cast<unsigned>(outPatch)};
    }
};

namespace {

// The name under which the input being merged is attached to the output's connection.
const QString kInputSchema = QStringLiteral("merged_input");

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
    if (!out.attach(input, kInputSchema)) {
        logError(QStringLiteral("Unable to open document '%1'").arg(input));
        return false;
    }
    for (const MergeStep& step : mergeSteps()) {
        if (!runStep(step, in, out)) {
            logError(QString::fromLatin1(step.failure));
            return false;
        }
    }
    return out.detach(kInputSchema);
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
            if (!outVersion().isAtLeast(0, 9))
                select = QString::fromLatin1(msmsScanDataSelectBefore09);
            break;
        }
    }
    return copyTable(step, select, in.nativeConnection(), out);
}

namespace {

constexpr qint64 kSmallestId = std::numeric_limits<int32_t>::min();
constexpr qint64 kLargestId = std::numeric_limits<int32_t>::max();

bool fitsId(qint64 value)
{
    return value >= kSmallestId && value <= kLargestId;
}

// SQL that holds when `column` of an input row, shifted by `offset`, is a signed 32-bit id and so is
// the column itself. Values are read as integers, as a copy row by row reads them.
QString shiftFits(const QString& column, qint64 offset)
{
    if (!fitsId(offset))
        return QStringLiteral("0");
    const QString id = QStringLiteral("CAST(%1 AS INTEGER)").arg(column);
    return QStringLiteral("%1 BETWEEN %3 AND %4 AND %1 + %2 BETWEEN %3 AND %4")
        .arg(id)
        .arg(offset)
        .arg(kSmallestId)
        .arg(kLargestId);
}

// SQL that holds when the merge leaves `column` as it is: NULL, or 0 for "no row".
QString keptAsIs(const QString& column, const ShiftedColumn& shift)
{
    QString kept = column + QStringLiteral(" IS NULL");
    if (shift.zeroMeansNone)
        kept += QStringLiteral(" OR CAST(%1 AS INTEGER) = 0").arg(column);
    return kept;
}

// The value a shifted column gets in the output. An id that would not fit makes the statement fail:
// abs() of the smallest 64-bit integer is an "integer overflow" error.
QString shiftedValue(const QString& column, const ShiftedColumn& shift, qint64 offset)
{
    return QStringLiteral(
               "CASE WHEN %1 THEN %2 WHEN %3 THEN CAST(%2 AS INTEGER) + %4 ELSE abs(-9223372036854775807 - 1) END")
        .arg(keptAsIs(column, shift), column, shiftFits(column, offset))
        .arg(offset);
}

// The same value, cheaper for the usual case of an integer whose shift fits: one comparison before
// the full expression.
QString shiftedReference(const QString& column, const ShiftedColumn& shift, qint64 offset)
{
    if (shift.zeroMeansNone || !fitsId(offset))
        return shiftedValue(column, shift, offset);
    return QStringLiteral("CASE WHEN %1 BETWEEN %2 AND %3 THEN CAST(%1 AS INTEGER) + %4 ELSE %5 END")
        .arg(column)
        .arg(std::max(kSmallestId, kSmallestId - offset))
        .arg(std::min(kLargestId, kLargestId - offset))
        .arg(offset)
        .arg(shiftedValue(column, shift, offset));
}

// Whether `column` of the attached input's `table` is its row id, so always an integer.
bool isRowId(sqlite3* db, const QString& table, const QString& column)
{
    NativeStatement query;
    if (!query.prepare(db, QStringLiteral("SELECT count(*) FROM pragma_table_info('%1', '%2') WHERE pk > 0 AND NOT "
                                          "(name = '%3' AND pk = 1 AND upper(type) = 'INTEGER')")
                               .arg(table, kInputSchema, column)) ||
        sqlite3_step(query.get()) != SQLITE_ROW || sqlite3_column_int64(query.get(), 0) != 0)
        return false;
    NativeStatement key;
    return key.prepare(db, QStringLiteral("SELECT count(*) FROM pragma_table_info('%1', '%2') WHERE pk = 1 AND name = "
                                          "'%3'")
                               .arg(table, kInputSchema, column)) &&
           sqlite3_step(key.get()) == SQLITE_ROW && sqlite3_column_int64(key.get(), 0) == 1;
}

// Whether every row id of the input's `table` fits when shifted by `offset`: the smallest and the
// largest are at the ends of the table's tree, so this reads no rows.
bool rowIdsFit(sqlite3* db, const QString& table, const QString& column, qint64 offset)
{
    NativeStatement range;
    if (!range.prepare(db, QStringLiteral("SELECT min(%1), max(%1) FROM %2.%3").arg(column, kInputSchema, table)) ||
        sqlite3_step(range.get()) != SQLITE_ROW)
        return false;
    if (sqlite3_column_type(range.get(), 0) == SQLITE_NULL)
        return true;  // no rows
    const qint64 smallest = sqlite3_column_int64(range.get(), 0);
    const qint64 largest = sqlite3_column_int64(range.get(), 1);
    return fitsId(offset) && fitsId(smallest) && fitsId(largest) && fitsId(smallest + offset) &&
           fitsId(largest + offset);
}

}  // namespace

bool SQLMergerPrivate::copyTable(const MergeStep& step, const QString& select, sqlite3* in, DocumentDatabase& out)
{
    // The input's side alone first: a table or column it lacks is reported as before, with its SELECT.
    NativeStatement reader;
    if (!reader.prepare(in, select)) {
        reportQueryError(reader.errorText(), select);
        logError(QStringLiteral("Unable to get ") + QString::fromLatin1(step.getName));
        return false;
    }
    reader.finalize();

    const QString table = QString::fromLatin1(step.table);
    const QStringList columns = selectedColumns(select);
    const qint64 keyOffset = keyOffsets.value(QString::fromLatin1(step.key.offsetTable));
    const QString& key = columns[step.key.column];
    // A row id is an integer: once its range is known to fit, it is shifted as it is.
    const bool plainKey = isRowId(out.nativeConnection(), table, key);
    if (plainKey && !rowIdsFit(out.nativeConnection(), table, key, keyOffset)) {
        if (!reportIdOverflow(step, columns, out.nativeConnection()))
            logError(QStringLiteral("Unable to insert ") + QString::fromLatin1(step.writeName));
        return false;
    }
    QStringList values;
    for (int c = 0; c < columns.size(); ++c) {
        if (c == step.key.column)
            values << (plainKey ? QStringLiteral("%1 + %2").arg(key).arg(keyOffset)
                                : shiftedValue(key, step.key, keyOffset));
        else if (c == step.reference.column)
            values << shiftedReference(columns[c], step.reference,
                                       keyOffsets.value(QString::fromLatin1(step.reference.offsetTable)));
        else
            values << columns[c];
    }
    const QString copy =
        QStringLiteral("INSERT INTO main.%1(%2) SELECT %3 FROM %4.%1 ORDER BY rowid")
            .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), kInputSchema);
    NativeStatement writer;
    if (!writer.prepare(out.nativeConnection(), copy)) {
        reportQueryError(writer.errorText(), copy);
        logError(QStringLiteral("Unable to prepare ") + QString::fromLatin1(step.writeName));
        return false;
    }
    if (sqlite3_step(writer.get()) != SQLITE_DONE) {
        const QString error = writer.errorText();
        writer.finalize();
        if (!reportIdOverflow(step, columns, out.nativeConnection())) {
            reportQueryError(error, copy);
            logError(QStringLiteral("Unable to insert ") + QString::fromLatin1(step.writeName));
        }
        return false;
    }
    return true;
}

// After a failed copy: names the first id (in the input's row order, the own id before the reference)
// that did not fit. False when there is none, so the failure had another cause.
bool SQLMergerPrivate::reportIdOverflow(const MergeStep& step, const QStringList& columns, sqlite3* db)
{
    qint64 firstRow = 0;
    QString message;
    for (const ShiftedColumn* shift : {&step.key, &step.reference}) {
        if (shift->column < 0)
            continue;
        const QString& column = columns[shift->column];
        const qint64 offset = keyOffsets.value(QString::fromLatin1(shift->offsetTable));
        NativeStatement find;
        const QString query =
            QStringLiteral(
                "SELECT rowid, CAST(%1 AS INTEGER) FROM %2.%3 WHERE NOT (%4) AND NOT (%5) ORDER BY rowid "
                "LIMIT 1")
                .arg(column, kInputSchema, QString::fromLatin1(step.table), keptAsIs(column, *shift),
                     shiftFits(column, offset));
        if (!find.prepare(db, query) || sqlite3_step(find.get()) != SQLITE_ROW)
            continue;
        const qint64 row = sqlite3_column_int64(find.get(), 0);
        if (message.isEmpty() || row < firstRow) {
            firstRow = row;
            message =
                QStringLiteral("Id overflow in table %1, column %2: %3 shifted by %4 does not fit a signed 32-bit id")
                    .arg(QString::fromLatin1(step.table), column)
                    .arg(sqlite3_column_int64(find.get(), 1))
                    .arg(offset);
        }
    }
    if (message.isEmpty())
        return false;
    logError(message);
    return true;
}

}  // namespace orvo
