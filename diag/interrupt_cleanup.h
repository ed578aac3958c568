// Removal of files when the process is interrupted. Ctrl-C, SIGTERM, SIGHUP and SIGXFSZ (a file grown
// past the size limit) normally end the process at once, which would leave temporary files behind;
// while any file is registered here, those signals first remove the registered files and then take
// their earlier course (the earlier handler, or the default end of the process).
#pragma once

#include <QString>

namespace orvo::interrupt_cleanup {

// Registers `path`; returns the slot to release it with, or −1 when every slot is taken (the file is
// then only removed by its owner).
int add(const QString& path);
// Forgets the file of `slot` (its owner removes it); the signal handlers are restored with the last one.
void release(int slot);

}  // namespace orvo::interrupt_cleanup
