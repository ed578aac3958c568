// The command line: option parsing with every option's argument, the environment options, the
// working settings and the choice of reader, on arguments made of the input's lines.
#include "app/command_line.h"
#include "app/conversion_checks.h"
#include "app/input_dispatch.h"
#include "app/logger.h"
#include "app/working_settings.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"

#include <QDir>

namespace {

// One argument per line. Separators are dropped so that every path an option names (-l writes its
// file at once) stays inside the scratch folder, which is the working folder.
QStringList argumentsOf(const std::uint8_t* data, std::size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    text.remove(QLatin1Char('/'));
    text.remove(QLatin1Char('\\'));
    return QStringList{QStringLiteral("ventrel")} + text.split(QLatin1Char('\n'));
}

int fuzzCommandLine(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    QDir::setCurrent(fuzzing::scratchDirectory());
    fuzzing::SilentConsole console;
    Logger logger(nullptr, console);
    const QStringList arguments = argumentsOf(data, size);
    const CommandLine commandLine = parseCommandLine(arguments, logger, console, QLatin1Char('\\'));
    logger.shutdown();
    if (!commandLine.exitStatus) {
        // Environment options come as NAME=VALUE items among the arguments.
        QStringList environment;
        for (const QString& argument : arguments)
            if (argument.startsWith(QLatin1String("VENTREL_OPTION_")))
                environment << argument;
        const RunSettings settings = workingSettings(commandLine.settings, environment);
        try {
            checkRadioMeasurement(settings.radioMeasurement);
        } catch (const QString&) {
        }
        formatKey(commandLine.inputPath);
        chooseInputKind(commandLine.inputPath, size % 2 == 0, settings);
    }
    fuzzing::clearScratchDirectory();
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("command_line", fuzzCommandLine)
