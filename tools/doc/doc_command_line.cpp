/*
 * Parses ventrel-doc's arguments into a DocCommandLine, or into an error message with no command
 * line. The first argument chooses help, version or one of the commands in a table that also gives
 * how many positional paths each command takes. The later arguments are options, each checked
 * against the command it belongs to, or paths, which are counted against the command's need at the
 * end. Help returns a default line, whose command is Help, and the first error ends parsing at
 * once.
 */
#include "tools/doc/doc_command_line.h"

#include <cerrno>
#include <cstdlib>

namespace doctool {

const char* const docUsageText =
    "Usage: ventrel-doc info DOCUMENT [--json]\n"
    "       ventrel-doc index DOCUMENT\n"
    "       ventrel-doc mzml DOCUMENT OUTPUT.mzML [--acquisition ID] [--zlib] [--profile]\n"
    "\n"
    "Works with the LC/MS documents that ventrel writes.\n"
    "\n"
    "  info    what each acquisition holds: device, mode, scan groups with their types and energies,\n"
    "          scans per MS level, retention-time and m/z ranges, points, MS/MS scans with and without\n"
    "          a parent, mobility (1/K0 or drift time), UV and radio traces\n"
    "  index   adds the indexes that make spectrum and precursor look-ups fast and says what it\n"
    "          added; safe to run again; rows and tables stay as they are\n"
    "  mzml    writes one acquisition as indexed mzML 1.1 (one spectrum per scan)\n"
    "\n"
    "Options:\n"
    "  --json            info: print JSON instead of text\n"
    "  --acquisition ID  mzml: the acquisition to export (its id in the acquisitions table);\n"
    "                    needed when the document holds several\n"
    "  --zlib            mzml: compress the binary arrays with zlib\n"
    "  --profile         mzml: mark the spectra as profile data (documents converted with -p)\n"
    "  -h, --help        show this text\n"
    "  -V, --version     show the version\n"
    "\n"
    "Exit status: 0 success, 1 a command-line error or a failure (reported on standard error),\n"
    "2 an unexpected error.\n";

namespace {

struct CommandName {
    const char* name;
    Command command;
    size_t paths;  // positional arguments after the command
};

// The names are distinct, so the search at most finds one entry.
const CommandName commands[] = {{"info", Command::Info, 1}, {"index", Command::Index, 1}, {"mzml", Command::Mzml, 2}};

// Accepts only a plain run of digits that names a positive id: "007" gives 7, while "0", "-3",
// "+3", " 3" and a number beyond the long long range are rejected.
bool parseId(const std::string& text, int64_t& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // errno is cleared so that an ERANGE seen after strtoll comes from this call.
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed <= 0)
        return false;
    value = parsed;
    return true;
}

ParsedCommandLine failure(const std::string& error)
{
    return ParsedCommandLine{std::nullopt, error};
}

// Accepts an option only for the command it belongs to, so a misplaced one is named rather than
// silently ignored.
std::string belongsTo(const std::string& option, Command owner, Command command, const char* ownerName)
{
    // An empty text means the option is in its place.
    return owner == command ? std::string() : option + " is an option of '" + ownerName + "'";
}

}  // namespace

ParsedCommandLine parseDocCommandLine(const std::vector<std::string>& arguments)
{
    DocCommandLine line;
    if (arguments.empty())
        return failure("no command given");
    const std::string& first = arguments.front();
    // Help is checked before the command, so "-h" alone gives the default line with command Help.
    if (first == "-h" || first == "--help")
        return ParsedCommandLine{line, {}};
    if (first == "-V" || first == "--version") {
        line.command = Command::Version;
        return ParsedCommandLine{line, {}};
    }
    const CommandName* command = nullptr;
    for (const CommandName& candidate : commands)
        if (first == candidate.name)
            command = &candidate;
    if (!command)
        return failure("unknown command '" + first + "' (commands: info, index, mzml)");
    line.command = command->command;

    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string misplaced;
        // A lone "-", an empty argument, any argument not starting with '-', and every argument
        // after "--" are paths. After "--", "--zlib" is a path.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            // Help anywhere discards the command and every option read so far, so "mzml --help"
            // shows the usage text.
            return ParsedCommandLine{DocCommandLine{}, {}};
        } else if (argument == "--json") {
            misplaced = belongsTo(argument, Command::Info, line.command, "info");
            // The flag is set even when misplaced, but the failure check at the end of the step
            // returns first.
            line.json = true;
        } else if (argument == "--zlib") {
            misplaced = belongsTo(argument, Command::Mzml, line.command, "mzml");
            line.zlib = true;
        } else if (argument == "--profile") {
            misplaced = belongsTo(argument, Command::Mzml, line.command, "mzml");
            line.profile = true;
        } else if (argument == "--acquisition" || argument.rfind("--acquisition=", 0) == 0) {
            // The option is named without "=value", so both spellings give the same message.
            misplaced = belongsTo("--acquisition", Command::Mzml, line.command, "mzml");
            std::string value;
            if (argument == "--acquisition") {
                // "--acquisition" as the last argument has no value to take.
                if (i + 1 == arguments.size())
                    return failure("--acquisition needs an acquisition id");
                value = arguments[++i];
            } else {
                value = argument.substr(std::string("--acquisition=").size());
            }
            // The misplacement is checked first, so "info --acquisition x" reports the wrong
            // command rather than the bad id; the value is consumed in both cases.
            if (misplaced.empty() && !parseId(value, line.acquisition))
                return failure("--acquisition needs a positive whole number (an id of the acquisitions table), not '" +
                               value + "'");
        } else {
            return failure("unknown option '" + argument + "'");
        }
        if (!misplaced.empty())
            return failure(misplaced);
    }
    // For example, "mzml doc" gives "a document and an output file are needed after 'mzml'".
    if (paths.size() < command->paths)
        return failure(std::string(command->paths == 2 ? "a document and an output file are" : "a document is") +
                       " needed after '" + command->name + "'");
    // Names the first surplus path only.
    if (paths.size() > command->paths)
        return failure("unexpected argument '" + paths[command->paths] + "'");
    // Every command takes at least one path, so paths[0] exists here.
    line.document = paths[0];
    if (command->paths == 2)
        line.output = paths[1];
    return ParsedCommandLine{line, {}};
}

}  // namespace doctool
