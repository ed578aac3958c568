// The receiver of the readers' and the exporter's progress signals for one run. It turns a reader's
// announced step count into the budget of the whole conversion (reading and exporting) and drives the
// process-wide progress. It also keeps COM initialised for its lifetime, which the Laura reader needs.
#pragma once

#include <QObject>
#include <QString>

class Application : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(Application)
public:
    // Which start slot a reader's convertStarted signal goes to.
    enum class ProgressKind { XCalibur, MassLynx, MH, Bruker, Wiff, Unifi };

    explicit Application(QObject* parent = nullptr);
    ~Application() override;

    // Connects a reader's convertStarted(const QString&, unsigned int) to the start slot of `kind` and
    // its convertAdvanced(unsigned int) to advanceProgress(). False when the reader lacks a signal.
    bool connectReader(const QObject* reader, ProgressKind kind) const;
    // Connects an exporter's exportAdvanced(unsigned int) to advanceProgress().
    bool connectExporter(const QObject* exporter) const;

private slots:
    // Each step of the reader is followed by one step of the export: the budget is twice the reader's
    // count (one and a half times for MassLynx readers).
    void startXCaliburProgress(const QString& msg, unsigned int stepCount);
    void startMassLynxProgress(const QString& msg, unsigned int stepCount);
    void startMHProgress(const QString& msg, unsigned int stepCount);
    void startBrukerProgress(const QString& msg, unsigned int stepCount);
    void startWiffProgress(const QString& msg, unsigned int stepCount);
    void startUnifiProgress(const QString& msg, unsigned int stepCount);
    // The reader's position argument is not used: every call is one more step.
    void advanceProgress();
    void finishProgress();
};
