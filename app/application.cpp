/*
 * Connects reader and exporter progress signals to slots that drive the process-wide
 * orvo::Progress, and keeps COM initialised while the object lives. A reader's convertStarted
 * picks one of six start slots through startSlotOf. Each start slot sizes the whole budget from
 * the reader's announced count. Every convertAdvanced and exportAdvanced then adds one step.
 */
#include "app/application.h"

#include "diag/progress.h"
#include "platform/com/com.h"

namespace {

// Turns the kind into the SIGNAL/SLOT signature string that connect() looks up at run time; a
// value outside the enum gets nullptr.
const char* startSlotOf(Application::ProgressKind kind)
{
    switch (kind) {
        case Application::ProgressKind::XCalibur:
            return SLOT(startXCaliburProgress(QString, unsigned int));
        case Application::ProgressKind::MassLynx:
            return SLOT(startMassLynxProgress(QString, unsigned int));
        case Application::ProgressKind::MH:
            return SLOT(startMHProgress(QString, unsigned int));
        case Application::ProgressKind::Bruker:
            return SLOT(startBrukerProgress(QString, unsigned int));
        case Application::ProgressKind::Wiff:
            return SLOT(startWiffProgress(QString, unsigned int));
        case Application::ProgressKind::Unifi:
            return SLOT(startUnifiProgress(QString, unsigned int));
    }
    return nullptr;
}

// One reader step plus one export step: 40 reader steps give a budget of 80.
orvo::Progress::size_type doubled(unsigned int stepCount)
{
    return 2 * stepCount;
}

}  // namespace

Application::Application(QObject* parent) : QObject(parent)
{
    // Paired with CoUninitialize in the destructor, so COM stays initialised exactly as long as
    // this object lives.
    CoInitialize(nullptr);
}

Application::~Application()
{
    CoUninitialize();
}

bool Application::connectReader(const QObject* reader, ProgressKind kind) const
{
    // The slots are private, so readers of any class are connected here by signature.
    const bool started = connect(reader, SIGNAL(convertStarted(QString, unsigned int)), this, startSlotOf(kind));
    const bool advanced = connect(reader, SIGNAL(convertAdvanced(unsigned int)), this, SLOT(advanceProgress()));
    // Both connections are made even when the first fails; the result is true only when both
    // succeeded.
    return started && advanced;
}

bool Application::connectExporter(const QObject* exporter) const
{
    return connect(exporter, SIGNAL(exportAdvanced(unsigned int)), this, SLOT(advanceProgress()));
}

void Application::startXCaliburProgress(const QString& msg, unsigned int stepCount)
{
    orvo::Progress::start(doubled(stepCount), msg);
}

void Application::startMassLynxProgress(const QString& msg, unsigned int stepCount)
{
    // Integer division rounds the half down: 10 steps give 15, 7 give 7 + 3 = 10.
    orvo::Progress::start(stepCount + stepCount / 2, msg);
}

void Application::startMHProgress(const QString& msg, unsigned int stepCount)
{
    orvo::Progress::start(doubled(stepCount), msg);
}

void Application::startBrukerProgress(const QString& msg, unsigned int stepCount)
{
    orvo::Progress::start(doubled(stepCount), msg);
}

void Application::startWiffProgress(const QString& msg, unsigned int stepCount)
{
    orvo::Progress::start(doubled(stepCount), msg);
}

void Application::startUnifiProgress(const QString& msg, unsigned int stepCount)
{
    orvo::Progress::start(doubled(stepCount), msg);
}

void Application::advanceProgress()
{
    orvo::Progress::advance();
}

void Application::finishProgress()
{
    orvo::Progress::finish();
}
