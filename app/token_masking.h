// The UNIFI access token stays off the console and out of logs: wherever the program repeats a -U
// argument, the token's value is replaced by "***".
#pragma once

#include <QString>
#include <QStringList>

// A -U argument ("token:T|id:S|...") with the value of every token item replaced.
QString maskedUnifiArgument(const QString& argument);

// The command line (command name first) with the token masked in the argument of every -U option,
// found as the option parser finds it (also inside a cluster such as -uUtoken:T), and after any -U
// written among or after the paths, where the parser no longer takes it as an option.
QStringList withUnifiTokenMasked(const QStringList& arguments);
