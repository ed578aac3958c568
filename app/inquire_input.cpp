#include "app/inquire_input.h"

#include "app/application.h"
#include "app/exception_policy.h"

namespace {

// Finds the device of the input and logs it; every failure is thrown. No input format can be
// inquired yet, so every input ends as an unknown format.
void inquireDevice(Application* /*application*/, const QString& inputPath)
{
    throw QString(QStringLiteral("Unknown file-format extension for file: ") + inputPath);
}

}  // namespace

int inquireInput(Application* application, const QString& inputPath)
{
    return runWithExceptionPolicy([&] { inquireDevice(application, inputPath); });
}
