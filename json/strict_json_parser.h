// JSON inputs (bounding boxes, custom information, stand-in stores, descriptions, server replies) are
// parsed with Qt's parser, but an object that names one key twice is refused first: which of the
// two values counts would be a guess, and Qt's parser leaks memory on such objects.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

struct JsonParseFailure {
    QString reason;  // Qt's error text, or which key is repeated
    int offset = 0;  // byte offset of the fault in the text
};

// Parses `text` as QJsonDocument::fromJson does. On failure returns a null document and fills
// `failure`; on success `failure` is left as it was.
QJsonDocument parseStrictJson(const QByteArray& text, JsonParseFailure& failure);
