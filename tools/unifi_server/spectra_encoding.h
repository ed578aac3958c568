// Spectra described in JSON, encoded as the spectra streams a UNIFI server sends.
//
// A spectrum is an object with "retentionTime" and "scans" (an array of {"mz": [...], "intensity":
// [...]}, one per drift bin), and either the MSe fields "energyLevel" (1 low, 2 high) and "polarity"
// (0 unknown, 1 negative, 2 positive) or the DDA fields "setMass" and "msType" (1 MS1, 2 MS2); "dda":
// true chooses the DDA form when none of its fields is given.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// One record: the varint length and the serialized Spectrum. Throws a QString naming the spectrum by
// `index` when it is not well formed.
QByteArray encodeSpectrumRecord(const QJsonObject& spectrum, int index);

// The records of all spectra, in order.
QByteArray encodeSpectraStream(const QJsonArray& spectra);
