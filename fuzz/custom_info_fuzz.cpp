// The JSON file of custom information given with -i jsonfile:PATH.
#include "app/option_arguments.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"

namespace {

int fuzzCustomInfo(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    const QString path = fuzzing::writeInput(data, size, QStringLiteral("info.json"));
    fuzzing::SilentConsole console;
    RunSettings settings;
    applyCustomInfoArgument(QStringLiteral("jsonfile:") + path, settings, console);
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("custom_info", fuzzCustomInfo)
