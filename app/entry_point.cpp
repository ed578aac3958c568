#include "app/entry_point.h"

#include "app/application.h"
#include "app/command_line.h"
#include "app/console.h"
#include "app/convert_input.h"
#include "app/inquire_input.h"
#include "app/logger.h"
#include "diag/progress.h"

#include <QCoreApplication>
#include <QStringList>
#include <clocale>
#include <vector>

namespace {

// The arguments exactly as invoked, decoded with the locale's encoding (known once the core
// application exists; it may remove arguments of its own from argv, hence the copy taken before).
QStringList decodeArguments(const std::vector<const char*>& argv)
{
    QStringList arguments;
    for (const char* argument : argv)
        arguments << QString::fromLocal8Bit(argument);
    return arguments;
}

}  // namespace

int runVentrel(int argc, char** argv)
{
    const std::vector<const char*> invoked(argv, argv + argc);
    QCoreApplication core(argc, argv);
    // The core application switches the C library to the user's locale, where a decimal comma would make
    // strtod read "1.6" as 1 and printf write "1,6" in every library of the process. Numbers in files,
    // options and documents always use '.', so the numeric part stays the C locale (text encoding and the
    // rest keep the user's settings).
    std::setlocale(LC_NUMERIC, "C");
    const QStringList arguments = decodeArguments(invoked);

    // The Logger exists before the options are parsed, so -v, -q and -l act on it in order.
    auto* logger = new Logger(&core);
    logger->attachToRegistry();

    orvo::Progress* progress = orvo::Progress::instance();
    QObject::connect(progress, &orvo::Progress::started, logger, &Logger::printProgressStart);
    QObject::connect(progress, &orvo::Progress::progressChanged, logger, &Logger::printProgressPos);

    const CommandLine commandLine = parseCommandLine(arguments, *logger, Console::standard());
    if (commandLine.exitStatus) {
        logger->shutdown();
        return *commandLine.exitStatus;
    }

    logStartupReport(commandLine, *logger);

    // COM stays initialised while the Application lives.
    auto* application = new Application(&core);
    int status;
    if (!commandLine.outputPath.isEmpty())
        status = convertInput(application, commandLine.inputPath, commandLine.outputPath, commandLine.settings,
                              commandLine.mergeList);
    else
        status = inquireInput(application, commandLine.inputPath);

    logger->shutdown();
    delete application;
    return status;
}
