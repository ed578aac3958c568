// Documents given to the merger (SQLITE_MERGE): a damaged or nonsensical LC/MS document is merged with
// a copy of itself, so it is read both as the first input (copied) and as a further one (appended).
#include "document/sql_merger.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"

namespace {

int fuzzMergeDocuments(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    const QString first = fuzzing::writeInput(data, size, QStringLiteral("first.db"));
    const QString second = fuzzing::writeInput(data, size, QStringLiteral("second.db"));
    orvo::SQLMerger merger;
    fuzzing::allowReportedFailures([&] {
        merger.mergeDocuments({first, second}, fuzzing::scratchDirectory() + QStringLiteral("/merged.db"));
    });
    fuzzing::clearScratchDirectory();
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("merge_documents", fuzzMergeDocuments)
