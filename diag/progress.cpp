/*
 * Keeps one lazily created Progress object that the static calls drive. start resets the counters
 * and announces the total, advance moves the position by one, and finish reports either finished
 * or aborted. Every static call reads `existing`, so each one does nothing before instance() is
 * called or after the instance is destroyed at quit.
 */
#include "diag/progress.h"

#include <QCoreApplication>

namespace orvo {

Progress* Progress::existing = nullptr;

Progress* Progress::instance()
{
    if (!existing) {
        existing = new Progress;
        // Without a core application there is no quit signal to connect, so the instance then
        // lives until the process exits.
        if (QCoreApplication::instance())
            connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, existing,
                    &Progress::destroyInstance);
    }
    return existing;
}

void Progress::start(size_type total, const QString& message)
{
    Progress* p = existing;
    if (!p)
        return;
    p->state_ = 1;
    p->abortRequested_ = false;
    p->total_ = total;
    p->position_ = 0;
    emit p->totalSteps(total);
    emit p->started(total, message);
    emit p->progressChanged(0);
    emit p->messageSent(message);
}

void Progress::advance()
{
    Progress* p = existing;
    if (!p)
        return;
    p->position_ += 1;
    emit p->progressChanged(p->position_);
}

void Progress::finish()
{
    Progress* p = existing;
    if (!p)
        return;
    p->state_ = 0;
    if (p->abortRequested_)
        emit p->aborted();
    else
        emit p->finished();
}

bool Progress::isAborted() { return existing && existing->state_ == 2; }

Progress::size_type Progress::totalStepCount() { return existing ? existing->total_ : 0; }

void Progress::destroyInstance()
{
    // The pointer is cleared only while it still points to this object; deleteLater then leaves
    // the actual deletion to the event loop.
    if (existing == this)
        existing = nullptr;
    deleteLater();
}

}  // namespace orvo
