// The conversion of one input (or a merge of documents) into the output named on the command line.
#pragma once

#include "app/run_settings.h"

#include <QString>
#include <QStringList>

class Application;

// Converts `inputPath` into `outputPath` and returns the exit status: 0 success, 1 failure reported
// by a message, 2 failure by exception. `mergeList` holds the documents to merge when the input is
// the keyword SQLITE_MERGE. The caller's settings are not changed.
int convertInput(Application* application, const QString& inputPath, const QString& outputPath,
                 const RunSettings& settings, const QStringList& mergeList);
