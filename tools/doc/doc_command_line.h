// The command line of ventrel-doc: a command, its document (and output), and its options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace doctool {

enum class Command { Help, Version, Info, Index, Mzml };

struct DocCommandLine {
    Command command = Command::Help;
    std::string document;
    std::string output;
    bool json = false;
    int64_t acquisition = 0;  // 0: the document's only acquisition
    bool zlib = false;
    bool profile = false;
};

struct ParsedCommandLine {
    std::optional<DocCommandLine> commandLine;
    std::string error;  // set when commandLine is empty
};

ParsedCommandLine parseDocCommandLine(const std::vector<std::string>& arguments);

extern const char* const docUsageText;

}  // namespace doctool
