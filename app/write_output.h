// The export step of the conversion drivers: the acquisition into an LC/MS document or a text dump.
#pragma once

#include "app/run_settings.h"

#include <QMultiMap>
#include <QString>
#include <QStringList>

class Application;

namespace nolda {
class Acquisition;
}

// Custom information split for the exporter: the values of "Compound_Name" (the value added last
// first) become the compound names, every other pair stays metadata.
struct ExportInformation {
    QStringList compoundNames;
    QMultiMap<QString, QString> metadata;
};
ExportInformation splitCustomInfo(const QMultiMap<QString, QString>& customInfo);

// Writes `acquisition` to `outputPath` in the run's output format: the text dump (always replacing the
// file) or the LC/MS document (appended when asked), with the exporter's progress connected to
// `application`. False after logging the failure at the error level. Exceptions of the model (an
// enumeration without a text form) pass through.
bool writeOutput(Application* application, const nolda::Acquisition& acquisition, const QString& outputPath,
                 const RunSettings& settings);
