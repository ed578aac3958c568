/*
 * Turns values into the text of SQL statements and logs a failed statement's error text and
 * statement text as two INFO lines.
 */
#include "document/sql_text.h"

#include "diag/log.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orvo {

QString quoteText(const QString& text)
{
    // The copy is needed because replace works in place. For example, quoteText("it's") gives
    // 'it''s', and an empty text gives ''.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString fixed6(double value)
{
    return QString::number(value, 'f', 6);
}

QString fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

QString general6(double value)
{
    // Six significant digits with trailing zeros dropped, so 123.4567891 becomes 123.457.
    return QString::number(value, 'g', 6);
}

void reportQueryError(const QSqlQuery& query)
{
    reportQueryError(query.lastError().text(), query.lastQuery());
}

void reportQueryError(const QString& errorText, const QString& statementText)
{
    log(kelt::log::INFO, QStringLiteral("Error executing query: %1").arg(errorText));
    log(kelt::log::INFO, QStringLiteral("Query text: %1").arg(statementText));
}

}  // namespace orvo
