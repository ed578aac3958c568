/*
 * Turns the outcome of one piece of work into an exit status and logs the failure: a QString
 * message at the error level, orvo and standard exceptions at the critical level.
 */
#include "app/exception_policy.h"

#include "diag/exceptions.h"
#include "diag/log.h"

#include <QString>
#include <exception>

int runWithExceptionPolicy(const std::function<void()>& work)
{
    try {
        work();
        return ExitStatus::Success;
    } catch (const QString& message) {
        orvo::log(kelt::log::ERROR, message);
        return ExitStatus::ReportedFailure;
    } catch (const orvo::Exception& e) {
        orvo::log(kelt::log::CRITICAL, orvo::describeException(e));
        return ExitStatus::Exception;
    } catch (const std::exception& e) {
        // Also the model's exceptions, which derive from std::exception.
        orvo::log(kelt::log::CRITICAL, orvo::describeException(e));
        return ExitStatus::Exception;
    }
}
