// Ctrl-C (SIGINT) and SIGTERM during a long command: instead of dying half-way, the command stops at
// the next row it reads (SQLite is told to interrupt the open connection) or the next spectrum it
// writes, cleans up (an unfinished output file is removed, an index transaction is rolled back) and
// reports that it was interrupted.
#pragma once

struct sqlite3;

namespace doctool {

void watchForInterruption();
bool interruptionRequested();
// The connection a signal interrupts; a command reads through one connection at a time.
void interruptOnSignal(sqlite3* connection);

}  // namespace doctool
