// Running the built program on a conversion and reading what it logged.
#pragma once

#include "support/test_support.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace conversion {

// The process environment without the VENTREL_OPTION_* variables, plus `extra` (NAME=VALUE entries):
// a conversion test must not depend on what the caller's shell has set.
inline QProcessEnvironment environment(const QStringList& extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("VENTREL_OPTION_")))
            env.remove(name);
    for (const QString& entry : extra) {
        const int equals = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return env;
}

struct Run {
    int status = -1;
    QStringList log;  // the console's log lines ("[TAG] message"), in order
    QString err;

    // The lines tagged [WARNING], [ERROR] or [CRITICAL]: what a user sees at any verbosity.
    QStringList problems() const
    {
        QStringList lines;
        for (const QString& line : log)
            if (line.startsWith(QLatin1String("[WARNING]")) || line.startsWith(QLatin1String("[ERROR]")) ||
                line.startsWith(QLatin1String("[CRITICAL]")))
                lines << line;
        return lines;
    }
    bool logged(const QString& line) const { return log.contains(line); }
};

// Runs ventrel with `args` in `workDir`.
inline Run ventrel(const QStringList& args, const QString& workDir = QString(),
                   const QStringList& extraEnvironment = {})
{
    const testsupport::ProcessResult result =
        testsupport::runProgram(testsupport::ventrelBinary(), args, workDir, environment(extraEnvironment));
    Run run;
    run.status = result.status;
    run.err = result.err;
    for (const QString& line : result.outLines())
        if (line.startsWith(QLatin1Char('[')))
            run.log << line;
    return run;
}

// A readable account of a run for failure messages.
inline std::string describe(const Run& run)
{
    return ("status " + QString::number(run.status) + "\n" + run.log.join(QLatin1Char('\n')) + "\n" + run.err)
        .toStdString();
}

}  // namespace conversion
