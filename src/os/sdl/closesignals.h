#pragma once

#include <chrono>

namespace lyr {
namespace os {

/// Installs handlers for SIGINT, SIGTERM and SIGHUP that only raise a flag, which the main loop
/// polls to run the emergency shut-down on its own thread. Installing twice keeps one handler.
/// Signals that arrive while the flag is raised are the same request (a shutdown or a logout sends
/// SIGTERM and SIGHUP together). Only when the request has gone untaken for the grace period does a
/// further signal end the process the default way, saying so on standard error.
void installCloseSignalHandlers();

/// Puts back the handlers that were in place before installCloseSignalHandlers(). While a hold is
/// taken (holdCloseSignalHandlers) the handlers stay and are put back when the last hold is released.
void removeCloseSignalHandlers();

/// Keeps the handlers installed, past removeCloseSignalHandlers(), until releaseCloseSignalHandlers():
/// a program that saves after its loop has ended is not ended by a signal meanwhile.
void holdCloseSignalHandlers();
void releaseCloseSignalHandlers();

/// True once per close request: reads and lowers the flag.
bool takeCloseSignal();

/// Raises the flag as a signal would (used by tests).
void raiseCloseSignalFlag();

/// How long a request may stay untaken before a further signal ends the process. Five seconds by
/// default: a frame or a level's load step answers well within it, a stuck loop never does.
std::chrono::milliseconds closeSignalGrace();
void setCloseSignalGrace(std::chrono::milliseconds grace);

}  // namespace os
}  // namespace lyr
