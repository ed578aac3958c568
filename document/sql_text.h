// How values are written into the text of SQL statements, and how a failed statement is reported.
#pragma once

#include <QString>

class QSqlQuery;

namespace orvo {

// An SQL string literal: the text in single quotes, every single quote inside doubled.
QString quoteText(const QString& text);

// Number forms used in statement texts: times and precursor m/z, scan-group energies, and
// collision energies and isolation widths ("35.0" is written "35").
QString fixed6(double value);
QString fixed2(double value);
QString general6(double value);

// Logs at INFO level the error of the query's last statement and that statement's text.
void reportQueryError(const QSqlQuery& query);
// The same report for a statement run outside Qt's query API.
void reportQueryError(const QString& errorText, const QString& statementText);

}  // namespace orvo
