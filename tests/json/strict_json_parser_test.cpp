// parseStrictJson: a key named twice in one object is refused wherever Qt's parser would meet it;
// everything else parses exactly as Qt parses it.
#include "json/strict_json_parser.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QJsonObject>

namespace {

TEST(StrictJson, AKeyNamedTwiceInOneObjectIsRefused)
{
    const struct {
        const char* text;
        const char* key;
        int offset;
    } cases[] = {
        {R"({"a": 1, "a": 2})", "a", 9},
        {R"({"a": [1, {"b": 1}], "c": {"b": 2, "b": 3}})", "b", 35},
        {R"({"a": 1, "\u0061": 2})", "a", 9},                   // the same key, written with an escape
        {R"({"x\"y": 1, "x\"y": 2})", "x\"y", 12},              // an escaped quote inside the key
        {R"([{"k": 1}, {"k": 2, "k": 3}])", "k", 20},           // objects inside an array
        {R"({"a": 1, "a": 2, "oops" })", "a", 9},               // malformed further on: still refused
        {"{\"\xc3\xa9\": 1, \"\\u00e9\": 2}", "\xc3\xa9", 10},  // UTF-8 against its escape
    };
    for (const auto& c : cases) {
        JsonParseFailure failure;
        const QJsonDocument document = parseStrictJson(c.text, failure);
        EXPECT_TRUE(document.isNull()) << c.text;
        EXPECT_EQ(failure.reason,
                  QStringLiteral("the key \"%1\" appears twice in one object").arg(QString::fromUtf8(c.key)))
            << c.text;
        EXPECT_EQ(failure.offset, c.offset) << c.text;
    }
}

TEST(StrictJson, EqualKeysInDifferentObjectsAndKeyLikeTextAreFine)
{
    const char* texts[] = {
        R"({"a": {"a": {"a": 1}}, "b": [{"a": 1}, {"a": 2}]})",
        R"({"a": "\"a\": 1", "b": "{\"a\": 2}"})",  // text that looks like keys, inside values
        R"({"A": 1, "a": 2, "a ": 3})",             // keys differ by case or a blank
        R"({"key": ["key", "key"]})",               // array elements are not keys
    };
    for (const char* text : texts) {
        JsonParseFailure failure;
        const QJsonDocument document = parseStrictJson(text, failure);
        EXPECT_TRUE(document.isObject()) << text << ": " << failure.reason.toStdString();
        EXPECT_TRUE(failure.reason.isEmpty()) << text;
    }
}

// Text cut short inside a key or an escape is not mistaken for a repeated key, and Qt says what is wrong.
TEST(StrictJson, MalformedTextGivesQtsReason)
{
    const char* texts[] = {R"({"a": 1)", R"({"a": 1,})", "", R"({"a": "\u00)", "{\"\\", "{\"a\\u", "}]{\"a\":"};
    for (const char* text : texts) {
        JsonParseFailure failure;
        EXPECT_TRUE(parseStrictJson(text, failure).isNull()) << text;
        EXPECT_FALSE(failure.reason.isEmpty()) << text;
        EXPECT_FALSE(failure.reason.contains(QLatin1String("appears twice"))) << text;
    }
}

}  // namespace
