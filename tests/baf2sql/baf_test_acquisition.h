// Helpers of the stand-in tests: acquisitions written by the store writer or by ventrel-fixture, and
// the C interface's answers as plain values.
#pragma once

#include "platform/baf2sql/baf2sql.h"
#include "support/test_support.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace baftest {

// The calling thread's last baf2sql error text.
inline std::string lastError()
{
    std::string text(baf2sql_get_last_error_string(nullptr, 0), '\0');
    baf2sql_get_last_error_string(&text[0], uint32_t(text.size()));
    text.resize(text.size() - 1);
    return text;
}

// The cache name the library gives for `bafPath`, or "" when it fails.
inline std::string cacheName(const QString& bafPath)
{
    const QByteArray baf = bafPath.toUtf8();
    const uint32_t needed = baf2sql_get_sqlite_cache_filename(nullptr, 0, baf.constData());
    if (needed == 0)
        return std::string();
    std::string name(needed, '\0');
    if (baf2sql_get_sqlite_cache_filename(&name[0], needed, baf.constData()) != needed)
        return "<size changed>";
    name.resize(needed - 1);
    return name;
}

// Writes `description` (JSON) with ventrel-fixture baf into `directory`; the tool's error text, or
// "" when it succeeded.
inline QString writeWithFixtureTool(const QString& directory, const QString& description)
{
    const QString json = directory + ".json";
    testsupport::writeTextFile(json, description);
    const testsupport::ProcessResult result =
        testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"baf", json, directory});
    return result.status == 0 ? QString() : result.err.trimmed() + " (status " + QString::number(result.status) + ")";
}

}  // namespace baftest
