// How a failure reaching the run control becomes a log message and an exit status.
#pragma once

#include <functional>

// Exit statuses of a run.
namespace ExitStatus {
constexpr int Success = 0;
constexpr int ReportedFailure = 1;  // a failure described by a message (also command-line errors)
constexpr int Exception = 2;        // an exception of the exception families or a standard exception
}  // namespace ExitStatus

// Runs `work` and returns its exit status: 0 when it returns; a thrown QString is logged at the error
// level and gives 1; an orvo, nolda or standard exception is described (describeException) at the
// critical level and gives 2.
int runWithExceptionPolicy(const std::function<void()>& work);
