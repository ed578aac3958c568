/*
 * Chooses the lock mass for a Waters raw directory. A non-zero preset wins; otherwise the lines of
 * _extern.inf set polarity and adjustment marks, which pick one of four reference masses. When the
 * file cannot be opened, the positive unadjusted mass is used.
 */
#include "app/lock_mass.h"

#include "diag/log.h"

#include <QFile>
#include <QTextStream>

namespace {

struct ExternInfMarks {
    bool negative = false;
    bool electronMassAdjusted = false;
};

// The marks persist once set: a later line never clears them.
ExternInfMarks readExternInf(QFile& file)
{
    ExternInfMarks marks;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        if (line.startsWith(QLatin1String("Polarity")) && line.contains(QLatin1String("Negative")))
            marks.negative = true;
        if (line.startsWith(QLatin1String("Electron Mass Adjusted")) && line.contains(QLatin1String("Yes")))
            marks.electronMassAdjusted = true;
    }
    return marks;
}

double referenceMass(const ExternInfMarks& marks)
{
    // For example, negative and adjusted gives 554.262022, and neither mark gives 556.2771.
    if (marks.negative)
        return marks.electronMassAdjusted ? kLockMassNegativeAdjusted : kLockMassNegative;
    return marks.electronMassAdjusted ? kLockMassPositiveAdjusted : kLockMassPositive;
}

}  // namespace

double resolveLockMass(Application* /*application*/, const QString& inputPath, const RunSettings& settings)
{
    orvo::log(kelt::log::INFO, QStringLiteral("Preset lock mass: %1").arg(QString::number(settings.lockMass, 'g', 6)));
    // Only 0 means no preset: any other value, even a negative one, is returned as given.
    if (settings.lockMass != 0.0)
        return settings.lockMass;

    QFile file(inputPath + QStringLiteral("/_extern.inf"));
    // A file that opens but has no matching lines also gives the positive unadjusted mass.
    const double lockMass =
        file.open(QIODevice::ReadOnly | QIODevice::Text) ? referenceMass(readExternInf(file)) : kLockMassPositive;
    orvo::log(kelt::log::INFO, QStringLiteral("Lock mass used: %1").arg(QString::number(lockMass, 'f', 4)));
    return lockMass;
}
