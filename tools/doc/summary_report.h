// The two forms of `ventrel-doc info`: lines for people and a JSON object for scripts.
#pragma once

#include "tools/doc/document_summary.h"

#include <string>

namespace doctool {

std::string summaryText(const DocumentSummary& summary);
std::string summaryJson(const DocumentSummary& summary);

}  // namespace doctool
