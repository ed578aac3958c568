// The Application: step budgets of the progress slots, COM bracketing, and the exception policy of
// the conversion and the inquiry.
#include "app/application.h"
#include "app/convert_input.h"
#include "app/exception_policy.h"
#include "app/inquire_input.h"
#include "app/logger.h"
#include "diag/exceptions.h"
#include "diag/progress.h"
#include "model/exceptions.h"
#include "platform/com/com.h"
#include "recording_console.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <new>
#include <stdexcept>

namespace {

// Stands for any reader: the two progress signals every reader declares.
class FakeReader : public QObject {
    Q_OBJECT
signals:
    // connectReader returns false for objects without these signals, as the third test shows.
    void convertStarted(const QString& msg, unsigned int stepCount);
    void convertAdvanced(unsigned int position);
};

// Stands for any exporter: only the advance signal is needed.
class FakeExporter : public QObject {
    Q_OBJECT
signals:
    void exportAdvanced(unsigned int position);
};

using Kind = Application::ProgressKind;

TEST(Application, StepBudgetsCoverReadingAndExporting)
{
    // Each case gives the steps a reader announces and the total Progress must then hold. MassLynx
    // gets 1.5 times the steps, rounded down (100 to 150, 7 to 10, 1 to 1); every other kind gets
    // twice the steps (7 to 14), so the budget covers exporting too.
    const struct {
        Kind kind;
        unsigned steps;
        orvo::Progress::size_type total;
    } cases[] = {
        {Kind::MassLynx, 7, 10}, {Kind::MassLynx, 1, 1}, {Kind::MassLynx, 0, 0}, {Kind::MassLynx, 100, 150},
        {Kind::XCalibur, 7, 14}, {Kind::MH, 5, 10},      {Kind::Bruker, 3, 6},   {Kind::Wiff, 1, 2},
        {Kind::Unifi, 250, 500}, {Kind::XCalibur, 0, 0},
    };
    // Registration lets QSignalSpy record the size_type argument of Progress::started.
    qRegisterMetaType<orvo::Progress::size_type>("orvo::Progress::size_type");
    Application application;
    QSignalSpy started(orvo::Progress::instance(), &orvo::Progress::started);
    for (const auto& c : cases) {
        // A fresh reader for each case; each convertStarted sets the total that is checked right
        // after it.
        FakeReader reader;
        ASSERT_TRUE(application.connectReader(&reader, c.kind));
        emit reader.convertStarted("converting: in.raw", c.steps);
        EXPECT_EQ(orvo::Progress::totalStepCount(), c.total) << static_cast<int>(c.kind) << " " << c.steps;
    }
    // One started emission per case; the message is the signal's second argument.
    ASSERT_EQ(started.size(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(started.last().at(1).toString(), "converting: in.raw");
}

TEST(Application, ReaderAndExporterStepsAdvanceOneEach)
{
    Application application;
    FakeReader reader;
    FakeExporter exporter;
    ASSERT_TRUE(application.connectReader(&reader, Kind::XCalibur));
    ASSERT_TRUE(application.connectExporter(&exporter));
    QList<unsigned> positions;
    // Records each position Progress reports while the signals below are emitted.
    const auto connection = QObject::connect(orvo::Progress::instance(), &orvo::Progress::progressChanged,
                                             [&](orvo::Progress::size_type position) { positions << position; });
    emit reader.convertStarted("converting: x", 2);
    // The position the reader passes is not used: each signal is one more step.
    emit reader.convertAdvanced(40);
    emit reader.convertAdvanced(40);
    emit exporter.exportAdvanced(7);
    QObject::disconnect(connection);
    // Positions start at 0 and move one per signal, from reader and exporter alike: two advances
    // and one export give 1, 2 and 3.
    EXPECT_EQ(positions, (QList<unsigned>{0, 1, 2, 3}));
}

TEST(Application, ObjectsWithoutTheSignalsAreNotConnected)
{
    Application application;
    QObject plain;
    // A plain QObject has neither progress signal, so both connections fail.
    EXPECT_FALSE(application.connectReader(&plain, Kind::MassLynx));
    EXPECT_FALSE(application.connectExporter(&plain));
}

TEST(Application, ComIsInitialisedForTheLifetimeOfTheObject)
{
    // The depth is compared with its value beforehand, so any initialisation held elsewhere in the
    // test process does not matter.
    const int before = com::initialisationDepth();
    {
        Application application;
        // Constructing Application adds one level of COM initialisation, and its destruction
        // removes that one level.
        EXPECT_EQ(com::initialisationDepth(), before + 1);
    }
    EXPECT_EQ(com::initialisationDepth(), before);
}

// Runs `work` under the exception policy with a Logger at verbosity 1 and returns what it printed.
std::pair<int, QStringList> underPolicy(const std::function<void()>& work)
{
    RecordingConsole console;
    Logger logger(nullptr, console);
    // The logger is attached so the policy's messages reach the recording console; shutdown runs
    // before the lines are taken.
    logger.attachToRegistry();
    const int status = runWithExceptionPolicy(work);
    logger.shutdown();
    return {status, console.outLines()};
}

TEST(ExceptionPolicy, MessagesLevelsAndStatuses)
{
    // Status is 0 when nothing is thrown, 1 for a QString logged at ERROR, and 2 for every other
    // listed type logged at CRITICAL, each with its own message form.
    const struct {
        const char* name;
        std::function<void()> work;
        int status;
        QStringList console;
    } cases[] = {
        {"nothing thrown", [] {}, 0, {}},
        {"QString",
         [] { throw QString("Error during CSV file conversion"); },
         1,
         {"[ERROR] Error during CSV file conversion"}},
        {"orvo::Abort", [] { throw orvo::Abort("no scans"); }, 2, {"[CRITICAL] ABORT(no scans)"}},
        {"orvo::UserAbort", [] { throw orvo::UserAbort(); }, 2, {"[CRITICAL] USER ABORT()"}},
        {"orvo::Exception",
         [] { throw orvo::Exception("bad", "reader.cpp", 12); },
         2,
         {"[CRITICAL] bad file: reader.cpp line: 12"}},
        {"nolda::Abort",
         [] { throw nolda::Abort("Unexpected acquisition mode"); },
         2,
         {"[CRITICAL] ABORT(Unexpected acquisition mode)"}},
        {"std::out_of_range", [] { throw std::out_of_range("vector::at"); }, 2, {"[CRITICAL] Out of range error"}},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, 2, {"[CRITICAL] Bad allocation: Out of memory?"}},
        {"std::runtime_error", [] { throw std::runtime_error("disk gone"); }, 2, {"[CRITICAL] disk gone"}},
    };
    for (const auto& c : cases) {
        // Names the failing case in the assertion output.
        SCOPED_TRACE(c.name);
        const auto result = underPolicy(c.work);
        EXPECT_EQ(result.first, c.status);
        EXPECT_EQ(result.second, c.console);
    }
}

TEST(ExceptionPolicy, ConversionAndInquiryOfAnUnknownFormatFailWithStatusOne)
{
    Application application;
    // The inner status is checked inside work, so a wrong one throws and the policy's status is
    // then no longer 0.
    const auto converted = underPolicy([&] {
        if (convertInput(&application, "sample.xyz", "out.db", RunSettings(), {}) != 1)
            throw std::logic_error("wrong status");
    });
    // Status 0 shows that convertInput returned 1 without throwing; the unknown extension appears
    // as a single ERROR line.
    EXPECT_EQ(converted.first, 0);
    EXPECT_EQ(converted.second, QStringList{"[ERROR] Unknown file-format extension for file: sample.xyz"});

    const auto inquired = underPolicy([&] {
        if (inquireInput(&application, "sample.xyz") != 1)
            throw std::logic_error("wrong status");
    });
    EXPECT_EQ(inquired.first, 0);
    EXPECT_EQ(inquired.second, QStringList{"[ERROR] Unknown file-format extension for file: sample.xyz"});
}

}  // namespace

#include "application_test.moc"
