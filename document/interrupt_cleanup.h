// Files that must not outlive a run stopped by Ctrl-C (SIGINT), SIGTERM or SIGHUP.
//
// A document being written aside is useless once its run is stopped. The handler removes the files
// registered here and then ends the process by the same signal, as it would have ended without the
// handler. Signals that were ignored or handled when the first file was registered are left as they
// were (nohup, a host program). SIGKILL cannot be caught: a file may then stay behind (it carries a
// name no run ever reads).
#pragma once

#include <QByteArray>

namespace orvo {

class InterruptCleanup {
public:
    // Registers `encodedPath` (as given to the C library) for removal on an interrupt; installs the
    // handlers on first use. A path too long for the fixed table, or a full table, is not registered.
    explicit InterruptCleanup(const QByteArray& encodedPath);
    // Unregisters the path.
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

private:
    int slot_ = -1;
};

}  // namespace orvo
