#include "app/convert_input.h"

#include "app/application.h"
#include "app/exception_policy.h"

namespace {

// Chooses the reader for the input and runs its conversion; every failure is thrown (a QString
// for a reported failure). No input format can be read yet, so every input ends as an unknown format.
void dispatchInput(Application* /*application*/, const QString& inputPath, const QString& /*outputPath*/,
                   const RunSettings& /*settings*/, const QStringList& /*mergeList*/)
{
    throw QString(QStringLiteral("Unknown file-format extension for file: ") + inputPath);
}

}  // namespace

int convertInput(Application* application, const QString& inputPath, const QString& outputPath,
                 const RunSettings& settings, const QStringList& mergeList)
{
    return runWithExceptionPolicy([&] { dispatchInput(application, inputPath, outputPath, settings, mergeList); });
}
