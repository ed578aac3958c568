#include "app/entry_point.h"

#include <QCoreApplication>

// Placeholder until the command line lands.
int runVentrel(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return 1;
}
