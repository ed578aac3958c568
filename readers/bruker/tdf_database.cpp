/*
 * Gives each object its own Qt connection name from a process-wide counter, opens the file
 * read-only under that name and runs forward-only queries on it. A failed query either throws the
 * caller's message or returns nothing. The destructor closes the connection before unregistering
 * it.
 */
#include "readers/bruker/tdf_database.h"

#include "diag/log.h"

#include <QFileInfo>
#include <QSqlError>
#include <atomic>

namespace orvo {

namespace {

// Shared by every TdfDatabase and atomic, so objects made on different threads never get the same
// number; the first one made gets 1.
std::atomic<unsigned> connectionCount{0};

}  // namespace

TdfDatabase::TdfDatabase(const QString& connectionPrefix)
    : connectionName_(QString("%1-%2").arg(connectionPrefix).arg(++connectionCount))
{
}

TdfDatabase::~TdfDatabase()
{
    {
        // Scoped so that this handle is released before removeDatabase, which Qt warns about while
        // a copy of the connection is still alive.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

bool TdfDatabase::open(const QString& path)
{
    // The read-only flag keeps SQLite from creating an empty file where none exists.
    if (!QFileInfo(path).isFile())
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName_);
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    return db.open();
}

QSqlQuery TdfDatabase::run(const QString& sql, const QString& failure) const
{
    std::optional<QSqlQuery> query = tryRun(sql);
    // tryRun has already logged the database's error and the statement, so only the caller's
    // message travels up.
    if (!query)
        throw failure;
    return *query;
}

std::optional<QSqlQuery> TdfDatabase::tryRun(const QString& sql) const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        log(kelt::log::INFO, QString("Error executing query: %1").arg(query.lastError().text()));
        log(kelt::log::INFO, QString("Query text: %1").arg(sql));
        return std::nullopt;
    }
    return query;
}

}  // namespace orvo
