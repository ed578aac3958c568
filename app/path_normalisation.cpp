/*
 * Puts command-line paths in the platform's form, where '\' is the separator.
 */
#include "app/path_normalisation.h"

#include <QDir>

QChar platformSeparator()
{
    return QDir::separator();
}

QString normalisePath(const QString& path, QChar separator)
{
    if (separator != QLatin1Char('\\'))
        return path;
    QString result = path;
    // The pair rules run first so that "a\/b" becomes "a\b" and not a doubled separator.
    result.replace(QLatin1String("\\/"), QLatin1String("\\"));
    result.replace(QLatin1String("/\\"), QLatin1String("\\"));
    result.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return result;
}
