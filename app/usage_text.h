// The texts the program prints about itself: version line, usage text and the echo of its command line.
#pragma once

#include <QString>
#include <QStringList>

// "ventrel  2.3.49 - Build date: " followed by the compiler's build date (for example "Jun  1 2023").
QString versionLine();
// The usage text, line by line, for the command name as invoked.
QStringList usageLines(const QString& commandName);
// The command name followed by every further argument in double quotes, then one line
// "arg N: '...'" per further argument.
QStringList commandLineEcho(const QStringList& arguments);
