// The Laura store: the small JSON file that stands in for a measurement file of the Laura software.
//
// The Laura server reads its own measurement files; off Windows there is no such server, so the
// stand-in reads a store of ours instead, holding exactly what the server would hand out: the
// methods (run length, named method values such as "Cell Volume", flow rates), the channels (name,
// radio flag, raw values) and, optionally, failures to inject into named operations. The format is
// documented in docs/internals/laura-store.md; `ventrel-fixture laura` writes it from a description.
#pragma once

#include "platform/laura/laura_operation.h"
#include "platform/laura/laura_result.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QJsonObject;

namespace laura {

constexpr const char* storeFormat = "laura-store";
constexpr int storeVersion = 1;

// A failing code for calls of one operation; with an index, only for calls with that index.
struct InjectedFailure {
    HRESULT code = 0;
    std::optional<int> index;
};
using Failures = std::map<Operation, InjectedFailure>;

// The injected failure that applies to a call of `operation` (with `index` for operations taking
// one), or null.
const InjectedFailure* findFailure(const Failures& failures, Operation operation, int index = -1);

struct MethodRecord {
    double runLength = 0.0;  // seconds
    std::map<std::u16string, std::u16string> values;
    double eluateFlowRate = 0.0;
    double scintillantFlowRate = 0.0;
    Failures failures;
};

struct ChannelRecord {
    std::u16string name;
    bool radio = false;
    std::vector<double> raw;
    Failures failures;
};

struct Store {
    std::vector<MethodRecord> methods;
    std::vector<ChannelRecord> channels;
    Failures failures;  // of the chromatogram's own operations
};

// Whether the header ("format" and "version") must be present: a store must carry it; a
// description given to the fixture builder may leave it out.
enum class Header { Required, Optional };

// Parses the text of a store. On failure returns nothing and sets `error` to what is wrong, naming
// the member (for example "channels[1].raw[3] must be a number").
std::optional<Store> parseStore(const QByteArray& text, Header header, QString& error);

// Parses an already decoded JSON object (the fixture builder's entry).
std::optional<Store> parseStoreObject(const QJsonObject& object, Header header, QString& error);

// Reads and parses the store file at `path`; `error` then says why it is not a usable store,
// including when the file is not JSON at all (a measurement file of the Laura software itself).
std::optional<Store> readStoreFile(const QString& path, QString& error);

}  // namespace laura
