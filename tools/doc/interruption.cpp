#include "tools/doc/interruption.h"

#include <sqlite3.h>

#include <atomic>
#include <csignal>

namespace doctool {

namespace {
volatile std::sig_atomic_t requested = 0;
std::atomic<sqlite3*> interruptible{nullptr};

// sqlite3_interrupt only sets a flag on the connection, which is safe from a signal handler.
extern "C" void noteInterruption(int)
{
    requested = 1;
    if (sqlite3* connection = interruptible.load())
        sqlite3_interrupt(connection);
}
}  // namespace

void watchForInterruption()
{
    std::signal(SIGINT, noteInterruption);
    std::signal(SIGTERM, noteInterruption);
}

bool interruptionRequested()
{
    return requested != 0;
}

void interruptOnSignal(sqlite3* connection)
{
    interruptible.store(connection);
    // A signal that came while no connection was registered still stops the next statement.
    if (connection && requested)
        sqlite3_interrupt(connection);
}

}  // namespace doctool
