#include "document/interrupt_cleanup.h"

#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>

namespace orvo {
namespace {

// The handler may only touch memory that needs no allocation and no lock: a fixed table, each slot
// filled before it is marked in use.
constexpr int kSlots = 8;
constexpr std::size_t kPathBytes = 4096;
char registeredPaths[kSlots][kPathBytes];
volatile std::sig_atomic_t slotInUse[kSlots];

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeRegisteredFilesAndStop(int signalNumber)
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (slotInUse[slot])
            ::unlink(registeredPaths[slot]);
    // The action was reset to the default on entry (SA_RESETHAND); the raised signal is blocked until
    // this handler returns and then ends the process as if there had been no handler.
    ::raise(signalNumber);
}

void installHandlersOnce()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = removeRegisteredFilesAndStop;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int signalNumber : kCleanedSignals)
            sigaddset(&action.sa_mask, signalNumber);
        for (int signalNumber : kCleanedSignals) {
            struct sigaction current {};
            if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
                !(current.sa_flags & SA_SIGINFO))
                sigaction(signalNumber, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

}  // namespace

InterruptCleanup::InterruptCleanup(const QByteArray& encodedPath)
{
    if (encodedPath.isEmpty() || static_cast<std::size_t>(encodedPath.size()) >= kPathBytes)
        return;
    installHandlersOnce();
    for (int slot = 0; slot < kSlots; ++slot) {
        if (slotInUse[slot])
            continue;
        std::memcpy(registeredPaths[slot], encodedPath.constData(), static_cast<std::size_t>(encodedPath.size()) + 1);
        // The path must be complete before the handler can see the slot in use.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slotInUse[slot] = 1;
        slot_ = slot;
        return;
    }
}

InterruptCleanup::~InterruptCleanup()
{
    if (slot_ >= 0)
        slotInUse[slot_] = 0;
}

}  // namespace orvo
