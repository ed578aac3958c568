// What a run does without an output path: identify the acquisition device of the input and log it.
#pragma once

#include <QString>

class Application;

// Returns the exit status (0, 1 or 2, as for a conversion).
int inquireInput(Application* application, const QString& inputPath);
