/*
 * Turns a store's JSON into Store records, checking every member on the way. readStoreFile hands
 * the file's bytes to parseStore, which strips a byte order mark, refuses text that cannot be a
 * JSON object, runs the strict parser and passes the object to parseStoreObject. The helpers below
 * throw StoreError with a path such as "methods[0].runLength", built by member and element, and
 * parseStoreObject turns it into the error text, so a store comes back either complete or not at
 * all.
 */
#include "platform/laura/laura_store.h"

#include "json/strict_json_parser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace laura {

namespace {

// Thrown inside the parser only; parseStoreObject turns it into the error text.
struct StoreError {
    QString text;
};

// Joins the path and the complaint with a space: fail("channels[1].raw[3]", "must be a number")
// gives "channels[1].raw[3] must be a number".
[[noreturn]] void fail(const QString& where, const QString& what)
{
    throw StoreError{where + QLatin1Char(' ') + what};
}

QString member(const QString& where, const QString& key)
{
    // At the top level the path is empty, so member("", "methods") gives "methods", while
    // member("methods[0]", "runLength") gives "methods[0].runLength".
    return where.isEmpty() ? key : where + '.' + key;
}
QString element(const QString& where, int index)
{
    return QStringLiteral("%1[%2]").arg(where).arg(index);
}

// Unknown members are refused so that a misspelt name is not silently ignored.
void checkMembers(const QJsonObject& object, std::initializer_list<const char*> allowed, const QString& where)
{
    // Stops at the first unknown key and lists every allowed name in the message, e.g. unknown
    // member "rawData" in channels[0] (allowed: name, radio, raw, failures).
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* name : allowed)
            known = known || it.key() == QLatin1String(name);
        if (!known) {
            QStringList names;
            for (const char* name : allowed)
                names << QString::fromLatin1(name);
            throw StoreError{QStringLiteral("unknown member \"%1\"%2 (allowed: %3)")
                                 .arg(it.key(), where.isEmpty() ? QString() : QStringLiteral(" in ") + where,
                                      names.join(QStringLiteral(", ")))};
        }
    }
}

QJsonValue required(const QJsonObject& object, const char* key, const QString& where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Only an absent key counts as missing; a JSON null passes here and is then refused by the
    // caller's type check.
    if (value.isUndefined())
        fail(member(where, QLatin1String(key)), QStringLiteral("is missing"));
    return value;
}

double number(const QJsonValue& value, const QString& where)
{
    if (!value.isDouble())
        fail(where, QStringLiteral("must be a number"));
    return value.toDouble();
}

int wholeNumber(const QJsonValue& value, const QString& where, int minimum)
{
    const double x = number(value, where);
    // Refuses fractions, values below minimum and values beyond int, so the cast cannot overflow:
    // 3.0 gives 3, while 2.5 fails, and so does -1 with minimum 0.
    if (std::floor(x) != x || x < minimum || x > std::numeric_limits<int>::max())
        fail(where, QStringLiteral("must be a whole number of at least %1").arg(minimum));
    return static_cast<int>(x);
}

QString text(const QJsonValue& value, const QString& where)
{
    if (!value.isString())
        fail(where, QStringLiteral("must be a text"));
    return value.toString();
}

bool boolean(const QJsonValue& value, const QString& where)
{
    if (!value.isBool())
        fail(where, QStringLiteral("must be true or false"));
    return value.toBool();
}

QJsonArray array(const QJsonValue& value, const QString& where)
{
    if (!value.isArray())
        fail(where, QStringLiteral("must be an array"));
    return value.toArray();
}

QJsonObject object(const QJsonValue& value, const QString& where)
{
    if (!value.isObject())
        fail(where, QStringLiteral("must be an object"));
    return value.toObject();
}

// A failing HRESULT: "0x80004005" or the same value as a (negative) JSON number.
HRESULT failureCode(const QJsonValue& value, const QString& where)
{
    qint64 code = 0;
    if (value.isString()) {
        const QString hex = value.toString();
        // The text must start with 0x in either case and have at most eight hex digits, so it fits
        // a 32-bit unsigned value; "0x" alone fails because toUInt of the empty rest is not ok.
        bool ok = hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && hex.size() <= 10;
        const uint bits = ok ? hex.mid(2).toUInt(&ok, 16) : 0;
        if (!ok)
            fail(where, QStringLiteral("must be a hexadecimal code such as \"0x80004005\""));
        // Reinterprets the bits as signed: "0x80004005" becomes -2147467259, the same value the
        // number form must give.
        code = static_cast<int32_t>(bits);
    } else if (value.isDouble()) {
        const double x = value.toDouble();
        if (std::floor(x) != x || x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
            fail(where, QStringLiteral("must be a 32-bit code"));
        code = static_cast<qint64>(x);
    } else {
        fail(where, QStringLiteral("must be a code such as \"0x80004005\""));
    }
    // Zero and positive values are success codes, so "0x00000001" or 5 is refused; only a value
    // with the high bit set passes.
    if (code >= 0)
        fail(where, QStringLiteral("must be a failing code (high bit set, such as \"0x80004005\")"));
    return static_cast<HRESULT>(code);
}

const char* holderName(Holder holder)
{
    switch (holder) {
        case Holder::Chromatogram:
            return "the top level";
        case Holder::Method:
            return "a method";
        case Holder::Channel:
            return "a channel";
    }
    return "";
}

Failures failures(const QJsonObject& parent, Holder holder, const QString& where)
{
    Failures result;
    const QString at = member(where, QStringLiteral("failures"));
    const QJsonValue value = parent.value(QLatin1String("failures"));
    // An absent failures member means no injected failures; a present one must be an object keyed
    // by operation name.
    if (value.isUndefined())
        return result;
    const QJsonObject list = object(value, at);
    for (auto it = list.begin(); it != list.end(); ++it) {
        const QString name = member(at, it.key());
        const auto operation = operationFromName(it.key().toStdString());
        if (!operation)
            fail(name, QStringLiteral("is not an operation of the Laura server"));
        // An operation listed under the wrong object is refused with a pointer to the right one:
        // runLength at the top level gives "failures.runLength is not an operation of the top
        // level (list it in the failures of a method)".
        if (operationHolder(*operation) != holder)
            fail(name,
                 QStringLiteral("is not an operation of %1 (list it in the failures of %2)")
                     .arg(QLatin1String(holderName(holder)), QLatin1String(holderName(operationHolder(*operation)))));
        const QJsonObject entry = object(it.value(), name);
        checkMembers(entry, {"code", "index"}, name);
        InjectedFailure failure;
        failure.code = failureCode(required(entry, "code", name), member(name, QStringLiteral("code")));
        // An index is accepted only for operations that take one and must be a whole number of at
        // least 0; without one, the failure applies to every call.
        if (entry.contains(QLatin1String("index"))) {
            if (!operationTakesIndex(*operation))
                fail(name, QStringLiteral("takes no index"));
            failure.index = wholeNumber(entry.value(QLatin1String("index")), member(name, QStringLiteral("index")), 0);
        }
        // Keyed by operation, so the failures of one object hold at most one entry per operation.
        result[*operation] = failure;
    }
    return result;
}

MethodRecord method(const QJsonObject& json, const QString& where)
{
    checkMembers(json, {"runLength", "values", "eluateFlowRate", "scintillantFlowRate", "failures"}, where);
    MethodRecord record;
    record.runLength = number(required(json, "runLength", where), member(where, QStringLiteral("runLength")));
    record.eluateFlowRate =
        number(required(json, "eluateFlowRate", where), member(where, QStringLiteral("eluateFlowRate")));
    record.scintillantFlowRate =
        number(required(json, "scintillantFlowRate", where), member(where, QStringLiteral("scintillantFlowRate")));
    if (json.contains(QLatin1String("values"))) {
        const QString at = member(where, QStringLiteral("values"));
        const QJsonObject values = object(json.value(QLatin1String("values")), at);
        // Each value must be text; its path names the key, as in methods[0].values["Cell Volume"].
        for (auto it = values.begin(); it != values.end(); ++it)
            record.values[it.key().toStdU16String()] =
                text(it.value(), QStringLiteral("%1[\"%2\"]").arg(at, it.key())).toStdU16String();
    }
    record.failures = failures(json, Holder::Method, where);
    return record;
}

ChannelRecord channel(const QJsonObject& json, const QString& where)
{
    checkMembers(json, {"name", "radio", "raw", "failures"}, where);
    ChannelRecord record;
    record.name = text(required(json, "name", where), member(where, QStringLiteral("name"))).toStdU16String();
    record.radio = boolean(required(json, "radio", where), member(where, QStringLiteral("radio")));
    const QString rawAt = member(where, QStringLiteral("raw"));
    const QJsonArray raw = array(required(json, "raw", where), rawAt);
    // Every raw element must be a number; the first that is not is named by its index, as in
    // channels[1].raw[3].
    record.raw.reserve(static_cast<size_t>(raw.size()));
    for (int i = 0; i < raw.size(); ++i)
        record.raw.push_back(number(raw.at(i), element(rawAt, i)));
    record.failures = failures(json, Holder::Channel, where);
    return record;
}

void checkHeader(const QJsonObject& json, Header header)
{
    const QJsonValue format = json.value(QLatin1String("format"));
    const QJsonValue version = json.value(QLatin1String("version"));
    // With Header::Optional, a description carrying neither header member is accepted; once either
    // is present, both must be right.
    if (header == Header::Optional && format.isUndefined() && version.isUndefined())
        return;
    // toString gives empty text for a missing or non-string format, so those are refused here too.
    if (format.toString() != QLatin1String(storeFormat))
        throw StoreError{QStringLiteral("it is JSON but not a Laura store: its \"format\" must be \"%1\"")
                             .arg(QLatin1String(storeFormat))};
    // The version must be a number equal to storeVersion, so 1 and 1.0 pass while "1" or 2 fail.
    if (!version.isDouble() || version.toDouble() != storeVersion)
        throw StoreError{
            QStringLiteral("its store version is not supported (this build reads version %1)").arg(storeVersion)};
}

Store store(const QJsonObject& json, Header header)
{
    // The header is checked before the members, so JSON of another kind is reported as not a Laura
    // store rather than by its first unknown member.
    checkHeader(json, header);
    checkMembers(json, {"format", "version", "methods", "channels", "failures"}, QString());
    Store result;
    // methods and channels are required arrays, which may be empty; each element is parsed with
    // its index in the path.
    const QJsonArray methods = array(required(json, "methods", QString()), QStringLiteral("methods"));
    for (int i = 0; i < methods.size(); ++i) {
        const QString at = element(QStringLiteral("methods"), i);
        result.methods.push_back(method(object(methods.at(i), at), at));
    }
    const QJsonArray channels = array(required(json, "channels", QString()), QStringLiteral("channels"));
    for (int i = 0; i < channels.size(); ++i) {
        const QString at = element(QStringLiteral("channels"), i);
        result.channels.push_back(channel(object(channels.at(i), at), at));
    }
    result.failures = failures(json, Holder::Chromatogram, QString());
    return result;
}

}  // namespace

const InjectedFailure* findFailure(const Failures& failures, Operation operation, int index)
{
    const auto it = failures.find(operation);
    // No entry gives null. An entry without an index applies to every call, and one with an index
    // only to calls with that index: index 2 matches a call with 2 but not one with 3. Operations
    // without an index pass -1, and their entries never carry one.
    if (it == failures.end() || (it->second.index && *it->second.index != index))
        return nullptr;
    return &it->second;
}

std::optional<Store> parseStoreObject(const QJsonObject& object, Header header, QString& error)
{
    // Only StoreError is caught; it becomes the error text and an empty result, so no partly
    // filled Store is returned.
    try {
        return store(object, header);
    } catch (const StoreError& e) {
        error = e.text;
        return std::nullopt;
    }
}

std::optional<Store> parseStore(const QByteArray& text, Header header, QString& error)
{
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF"))  // a UTF-8 byte order mark, as some editors write
        body.remove(0, 3);
    // Anything that does not even start like a JSON object is taken for a file of the Laura software.
    if (!body.trimmed().startsWith('{')) {
        // This also catches a JSON array or any other text that is not an object, which then gets
        // the same message.
        error = QStringLiteral(
            "it is not a Laura store (a JSON file described in docs/internals/laura-store.md); measurement files written "
            "by the Laura software can only be read through the Laura COM server, which this build does not have");
        return std::nullopt;
    }
    JsonParseFailure parseFailure;
    // parseStrictJson signals failure by a null document and fills in the reason and byte offset;
    // offsets count in the body, after any stripped byte order mark.
    const QJsonDocument document = parseStrictJson(body, parseFailure);
    if (document.isNull()) {
        error =
            QStringLiteral("it is not valid JSON: %1 at offset %2").arg(parseFailure.reason).arg(parseFailure.offset);
        return std::nullopt;
    }
    return parseStoreObject(document.object(), header, error);
}

std::optional<Store> readStoreFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("it cannot be opened: %1").arg(file.errorString());
        return std::nullopt;
    }
    return parseStore(file.readAll(), Header::Required, error);
}

}  // namespace laura
