// The SQLite metadata of a Bruker acquisition (analysis.tdf of a timsTOF acquisition; the baf2sql cache
// of a BAF acquisition), opened read-only through Qt's SQLite driver under a connection name of its
// own, so that several readers can be open at once. The connection is closed and unregistered when
// the object goes.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace orvo {

class TdfDatabase {
public:
    // The connection's name is `connectionPrefix` followed by a number ("tdf2sql-1", "baf2sql-2").
    explicit TdfDatabase(const QString& connectionPrefix = QStringLiteral("tdf2sql"));
    ~TdfDatabase();
    TdfDatabase(const TdfDatabase&) = delete;
    TdfDatabase& operator=(const TdfDatabase&) = delete;

    // Opens `path` read-only; false when it cannot be opened (a missing file is not created).
    bool open(const QString& path);

    // Runs `sql` (forward only). On failure logs the database's error and the statement at INFO level
    // and throws `failure` as a QString.
    QSqlQuery run(const QString& sql, const QString& failure) const;
    // The same, for failures the caller tolerates: nothing after the report.
    std::optional<QSqlQuery> tryRun(const QString& sql) const;

private:
    QString connectionName_;
};

}  // namespace orvo
