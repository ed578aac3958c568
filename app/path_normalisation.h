// The input and output paths of the command line in the platform's own form.
#pragma once

#include <QChar>
#include <QString>

// The directory separator of the platform the program runs on.
QChar platformSeparator();

// With the separator '\' (Windows), every "\/" becomes "\", then every "/\" becomes "\", then every
// remaining "/" becomes "\". With any other separator the path is returned unchanged: there a
// backslash is an ordinary file-name character and "/" is the separator itself.
QString normalisePath(const QString& path, QChar separator = platformSeparator());
