#include "diag/interrupt_cleanup.h"

#include <QFile>
#include <atomic>
#include <csignal>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace orvo::interrupt_cleanup {

#ifdef Q_OS_UNIX

namespace {

constexpr int kSlots = 4;
constexpr std::size_t kPathBytes = 4096;
// SIGXFSZ: a write past the file size limit (ulimit -f) ends the process like an interrupt.
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

// Read by the signal handler, so plain fixed storage: the handler may only call async-signal-safe
// functions (unlink, sigaction, raise).
char paths[kSlots][kPathBytes];
volatile std::sig_atomic_t inUse[kSlots];
struct sigaction earlier[kSignalCount];
int registered = 0;

extern "C" void removeRegisteredFiles(int signalNumber)
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (inUse[slot])
            unlink(paths[slot]);
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signalNumber)
            sigaction(signalNumber, &earlier[i], nullptr);
    raise(signalNumber);
}

void installHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeRegisteredFiles;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], nullptr, &earlier[i]);
        // A signal the process ignores (a background job's Ctrl-C, nohup's hang-up) stays ignored.
        if (earlier[i].sa_handler != SIG_IGN)
            sigaction(kSignals[i], &action, nullptr);
    }
}

void restoreHandlers()
{
    for (int i = 0; i < kSignalCount; ++i)
        if (earlier[i].sa_handler != SIG_IGN)
            sigaction(kSignals[i], &earlier[i], nullptr);
}

}  // namespace

int add(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (std::size_t(encoded.size()) >= kPathBytes)
        return -1;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (inUse[slot])
            continue;
        std::memcpy(paths[slot], encoded.constData(), std::size_t(encoded.size()) + 1);
        if (registered++ == 0)
            installHandlers();
        // The path must be complete before the handler can see the slot in use.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        inUse[slot] = 1;
        return slot;
    }
    return -1;
}

void release(int slot)
{
    if (slot < 0 || slot >= kSlots || !inUse[slot])
        return;
    inUse[slot] = 0;
    if (--registered == 0)
        restoreHandlers();
}

#else

int add(const QString&)
{
    return -1;
}

void release(int) {}

#endif

}  // namespace orvo::interrupt_cleanup
