/*
 * Turns the multi-valued option arguments into run settings. Each apply function splits its
 * argument on its own separators ('|' between items, ',' within lists, ':' inside an item), skips
 * empty pieces and writes what it recognises straight into the given RunSettings. The
 * anonymous-namespace helpers do the key:value split, the function-number check and the JSON read
 * for custom information. Problems are printed on standard error; the custom-information and -U
 * functions also return false for them.
 */
#include "app/option_arguments.h"

#include "app/c_numbers.h"
#include "app/token_masking.h"
#include "json/strict_json_parser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <utility>

namespace {

const QLatin1String kJsonFilePrefix("jsonfile:");

// An item "key:value" split at its first ':'; an item without ':' is both key and value.
std::pair<QString, QString> splitKeyValue(const QString& item)
{
    // For "a:b:c" the key is "a" and the value "b:c", so a value may itself hold ':'.
    const int colon = item.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {item, item};
    return {item.left(colon), item.mid(colon + 1)};
}

// A function number: decimal digits only, greater than 0, within the 32-bit range.
bool parseFunctionNumber(const QString& text, int32_t& number)
{
    if (text.isEmpty())
        return false;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // The limit is tested after every digit, so the 64-bit value stays small: "2147483647"
        // passes, "2147483648" fails, and "+3" fails on the sign. "0" is written to number and
        // then rejected by the final test.
        value = value * 10 + (c.unicode() - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return false;
    }
    number = static_cast<int32_t>(value);
    return number > 0;
}

bool readCustomInfoFile(const QString& argument, RunSettings& settings, Console& console)
{
    const QString path = argument.mid(kJsonFilePrefix.size());
    // The path is recorded before the open is tried, so a file that fails to open or parse is
    // still listed.
    settings.customInfoFiles << path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        console.printErr(QStringLiteral("unable to open json file: ") + argument);
        return false;
    }
    JsonParseFailure failure;
    const QJsonDocument document = parseStrictJson(file.readAll(), failure);
    if (document.isNull()) {
        console.printErr(QStringLiteral("Error parsing json file: ") + argument);
        console.printErr(QStringLiteral("%1 (at byte %2)").arg(failure.reason).arg(failure.offset));
        return false;
    }
    // A document whose top level is not an object, or has no "keys_values" array, gives no entries
    // and still returns true.
    const QJsonArray entries = document.object().value(QLatin1String("keys_values")).toArray();
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        const QJsonValue key = object.value(QLatin1String("key"));
        if (!key.isString())
            continue;  // an entry without a key names nothing to store
        // Each string in "values" is inserted under the same key, so one entry can add several
        // values.
        for (const QJsonValue& value : object.value(QLatin1String("values")).toArray())
            if (value.isString())
                settings.customInfo.insert(key.toString(), value.toString());
    }
    return true;
}

}  // namespace

void applyFilterArgument(const QString& argument, RunSettings& settings)
{
    if (argument == QLatin1String("AUTO")) {
        settings.filterMethod = RunSettings::AutomaticThreshold;
        return;
    }
    if (argument == QLatin1String("THRESHOLD")) {
        settings.filterMethod = RunSettings::FixedThreshold;
        return;
    }
    // The fixed method is set before the form is known, so an argument with three or more
    // ':'-parts, which is otherwise ignored, still switches the method.
    settings.filterMethod = RunSettings::FixedThreshold;
    const QStringList parts = argument.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() == 1) {
        // One part also covers arguments whose other parts were empty, such as "5000:".
        // leadingDouble reads the whole argument, not just that part.
        settings.filterThreshold = leadingDouble(argument);
        return;
    }
    if (parts.size() != 2)
        return;
    const QString& kind = parts[0];
    if (kind == QLatin1String("AUTO")) {
        // The number after AUTO is accepted and not used.
        settings.filterMethod = RunSettings::AutomaticThreshold;
    } else if (kind == QLatin1String("FUNC")) {
        const QStringList values = parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < values.size(); ++i)
            settings.functionThresholds[i + 1] = values[i].toDouble();
    } else if (kind == QLatin1String("FORCE")) {
        // No reader has filters of its own to override, so forcing means using exactly this threshold.
        settings.filterThreshold = parts[1].toDouble();
    } else {
        // "threshold:n": the second number is accepted and not used.
        settings.filterThreshold = kind.toDouble();
    }
}

void applyFunctionArgument(const QString& argument, RunSettings& settings, Console& console)
{
    // The lists are cleared first, so "-F le:2" leaves the high-energy and lock-mass lists empty
    // instead of at their defaults.
    settings.lowEnergyFunctions.clear();
    settings.highEnergyFunctions.clear();
    settings.lockMassFunctions.clear();
    for (const QString& token : argument.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // A token that does not split into exactly two parts, such as "le" or "le:2:3", is skipped
        // with no message.
        if (parts.size() != 2)
            continue;
        int32_t number = 0;
        std::vector<int32_t>* list = nullptr;
        if (parts[0] == QLatin1String("le"))
            list = &settings.lowEnergyFunctions;
        else if (parts[0] == QLatin1String("he"))
            list = &settings.highEnergyFunctions;
        else if (parts[0] == QLatin1String("lm"))
            list = &settings.lockMassFunctions;
        if (list && parseFunctionNumber(parts[1], number))
            list->push_back(number);
        else
            console.printErr(QStringLiteral("Bad -F argument token: '") + token + QStringLiteral("'."));
    }
}

bool applyCustomInfoArgument(const QString& argument, RunSettings& settings, Console& console)
{
    if (argument.startsWith(kJsonFilePrefix))
        return readCustomInfoFile(argument, settings, console);
    bool ok = true;
    for (const QString& item : argument.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const auto keyValue = splitKeyValue(item);
        // ":x" is reported, but the other items are still stored, so the settings may be partly
        // updated when false is returned.
        if (keyValue.first.isEmpty()) {
            console.printErr(QStringLiteral("unable to parse key:value option: ") + argument);
            ok = false;
            continue;
        }
        settings.customInfo.insert(keyValue.first, keyValue.second);
    }
    return ok;
}

bool applyUnifiArgument(const QString& argument, RunSettings& settings, Console& console)
{
    bool ok = true;
    for (const QString& item : argument.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const auto keyValue = splitKeyValue(item);
        const QString& key = keyValue.first;
        if (key.isEmpty()) {
            // The whole argument is masked before printing because it may contain the token.
            console.printErr(QStringLiteral("unable to parse unifi option: ") + maskedUnifiArgument(argument));
            ok = false;
        } else if (key == QLatin1String("token")) {
            settings.unifiToken = keyValue.second;
        } else if (key == QLatin1String("id")) {
            settings.unifiId = keyValue.second;
        } else if (key == QLatin1String("url")) {
            settings.unifiUrl = keyValue.second;
        } else if (key == QLatin1String("headers")) {
            settings.unifiHeaders = keyValue.second;
        } else {
            console.printErr(QStringLiteral("unknown unifi property: ") + item);
            ok = false;
        }
    }
    return ok;
}
