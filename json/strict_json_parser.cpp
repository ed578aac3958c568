#include "json/strict_json_parser.h"

#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// What a repeated key looks like when found: its text and where its second occurrence starts.
struct RepeatedKey {
    QString key;
    int offset;
};

// The character an escape such as \n stands for (\u escapes are handled by the caller).
QChar escapedCharacter(char escaped)
{
    switch (escaped) {
        case 'b':
            return QLatin1Char('\b');
        case 'f':
            return QLatin1Char('\f');
        case 'n':
            return QLatin1Char('\n');
        case 'r':
            return QLatin1Char('\r');
        case 't':
            return QLatin1Char('\t');
        default:
            return QLatin1Char(escaped);  // \" \\ \/ and, in malformed text, anything else
    }
}

// A key's text as Qt compares it: the bytes between the quotes, escapes resolved. Runs without
// escapes are decoded as UTF-8 in one piece.
QString keyText(const QByteArray& text, int begin, int end)
{
    QString key;
    int run = begin;
    int i = begin;
    while (i < end) {
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        key += QString::fromUtf8(text.constData() + run, i - run);
        if (i + 1 < end && text[i + 1] == 'u') {
            const int digits = std::min(4, end - (i + 2));
            bool ok = false;
            const ushort unit = text.mid(i + 2, digits).toUShort(&ok, 16);
            key += ok && digits == 4 ? QChar(unit) : QChar(QChar::ReplacementCharacter);
            i += 2 + digits;
        } else {
            key += escapedCharacter(i + 1 < end ? text[i + 1] : '\\');
            i += 2;
        }
        run = std::min(i, end);
    }
    key += QString::fromUtf8(text.constData() + run, end - run);
    return key;
}

// The end of the string whose opening quote is at `quote`: the index of its closing quote, or the
// text's size when it is unterminated.
int stringEnd(const QByteArray& text, int quote)
{
    int i = quote + 1;
    while (i < text.size() && text[i] != '"')
        i += text[i] == '\\' ? 2 : 1;
    return i < text.size() ? i : text.size();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A lenient scan that only follows brackets and strings, so it sees every key Qt's parser would
// see, even in text that turns out to be malformed further on.
std::optional<RepeatedKey> findRepeatedKey(const QByteArray& text)
{
    struct Container {
        bool isObject;
        QSet<QString> keys;
    };
    std::vector<Container> open;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            open.push_back({c == '{', {}});
        } else if (c == '}' || c == ']') {
            if (!open.empty())
                open.pop_back();
        } else if (c == '"') {
            const int end = stringEnd(text, i);
            int next = end + 1;
            while (next < text.size() && isBlank(text[next]))
                ++next;
            if (next < text.size() && text[next] == ':' && !open.empty() && open.back().isObject) {
                const QString key = keyText(text, i + 1, end);
                if (open.back().keys.contains(key))
                    return RepeatedKey{key, i};
                open.back().keys.insert(key);
            }
            i = end;
        }
    }
    return std::nullopt;
}

}  // namespace

QJsonDocument parseStrictJson(const QByteArray& text, JsonParseFailure& failure)
{
    if (const auto repeated = findRepeatedKey(text)) {
        failure = {QStringLiteral("the key \"%1\" appears twice in one object").arg(repeated->key), repeated->offset};
        return QJsonDocument();
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        failure = {error.errorString(), error.offset};
        return QJsonDocument();
    }
    return document;
}
