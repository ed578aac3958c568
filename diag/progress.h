// The process-wide progress of the current operation. Readers and the exporter advance it through
// the Application's slots; the console Logger prints its steps.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

namespace orvo {

class Progress : public QObject {
    Q_OBJECT
public:
    using size_type = uint32_t;

    // The instance, created on first call (destroyed when the core application is about to quit).
    static Progress* instance();

    // These act on the instance and do nothing when it does not exist.
    static void start(size_type total, const QString& message);
    static void advance();
    static void finish();
    static bool isAborted();
    static size_type totalStepCount();

signals:
    void started(orvo::Progress::size_type total, const QString& message);
    void finished();
    void abortPending();
    void aborted();
    void messageSent(const QString& message);
    void progressChanged(orvo::Progress::size_type position);
    void totalSteps(unsigned int total);
    void longOpBegun();
    void longOpEnded();

private slots:
    void destroyInstance();

private:
    Progress() = default;
    static Progress* existing;

    size_type total_ = 0;
    size_type position_ = 0;
    bool abortRequested_ = false;
    int32_t state_ = 0;  // 0 idle or finished, 1 running, 2 aborted
};

}  // namespace orvo
