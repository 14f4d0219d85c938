#pragma once

namespace lyr {
namespace os {

/// Installs handlers for SIGINT, SIGTERM and SIGHUP that only raise a flag, which the main loop
/// polls to run the emergency shut-down on its own thread. Installing twice keeps one handler.
/// A second signal while the flag is still raised ends the process the default way.
void installCloseSignalHandlers();

/// Puts back the handlers that were in place before installCloseSignalHandlers().
void removeCloseSignalHandlers();

/// True once per received close signal: reads and lowers the flag.
bool takeCloseSignal();

/// Raises the flag as a signal would (used by tests).
void raiseCloseSignalFlag();

}  // namespace os
}  // namespace lyr
