/*
 * Checks the shared Progress object. start emits totalSteps, started, progressChanged at 0 and
 * messageSent with the start text, in that order, and each advance then emits the next position.
 * Each finish call emits finished, and aborted is never emitted. Every connection is removed at
 * the end because instance() is one object that later tests use too.
 */
#include "diag/progress.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(Progress, StartEmitsInOrderAndAdvanceCounts)
{
    orvo::Progress* p = orvo::Progress::instance();
    // Two calls must give the same object, since the static start/advance/finish calls below reach
    // these lambdas only through it.
    ASSERT_EQ(p, orvo::Progress::instance());
    QStringList order;
    auto c1 = QObject::connect(p, &orvo::Progress::totalSteps, [&](unsigned t) { order << QString("total %1").arg(t); });
    auto c2 = QObject::connect(p, &orvo::Progress::started,
                               [&](orvo::Progress::size_type t, const QString& m) { order << QString("started %1 %2").arg(t).arg(m); });
    auto c3 = QObject::connect(p, &orvo::Progress::progressChanged,
                               [&](orvo::Progress::size_type pos) { order << QString("pos %1").arg(pos); });
    auto c4 = QObject::connect(p, &orvo::Progress::messageSent, [&](const QString& m) { order << "msg " + m; });
    orvo::Progress::start(250, "converting: x");
    orvo::Progress::advance();
    orvo::Progress::advance();
    // With 250 steps, the first advance emits position 1 and the second emits 2, after the start
    // signals.
    EXPECT_EQ(order, (QStringList{"total 250", "started 250 converting: x", "pos 0", "msg converting: x", "pos 1",
                                  "pos 2"}));
    EXPECT_EQ(orvo::Progress::totalStepCount(), 250u);
    EXPECT_FALSE(orvo::Progress::isAborted());
    // The lambdas capture the local list by reference, so a later emission would write into a list
    // that no longer exists unless they are disconnected.
    for (auto c : {c1, c2, c3, c4})
        QObject::disconnect(c);
}

TEST(Progress, FinishTwiceEmitsFinishedTwice)
{
    QSignalSpy finished(orvo::Progress::instance(), &orvo::Progress::finished);
    QSignalSpy aborted(orvo::Progress::instance(), &orvo::Progress::aborted);
    // finish is called with no start before it, and each call still counts.
    orvo::Progress::finish();
    orvo::Progress::finish();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(aborted.count(), 0);
}

}  // namespace
