#pragma once

namespace lyr {

/// Opens an http, https or mailto URL in the desktop's browser or mail client. Returns 0 when the
/// handler was started, non-zero for a null or refused URL or when the handler could not be started.
int openInBrowser(const char* url);

namespace os {

/// Whether the URL may be handed to the desktop's URL handler: http://, https:// or mailto:
/// (scheme case-insensitive) and no control characters.
bool isOpenableUrl(const char* url);

/// Starts `program` with `url` as its single argument (looked up on PATH, no shell). With `wait`
/// the child's exit status is returned; otherwise 0 once started, and the child is reaped in the
/// background. -1 when the process cannot be started.
int spawnUrlHandler(const char* program, const char* url, bool wait);

}  // namespace os
}  // namespace lyr
