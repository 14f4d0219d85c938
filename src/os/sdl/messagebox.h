#pragma once

namespace lyr {
namespace os {

/// Shows a modal message box with an error, information or warning icon and waits for it to close.
/// With LYR_NONINTERACTIVE=1 or without a display, "caption: text" goes to standard error instead
/// and the call returns at once. Returns false when the box could not be shown.
bool MessageBoxError(const char* text, const char* caption);
bool MessageBoxInformation(const char* text, const char* caption);
bool MessageBoxWarning(const char* text, const char* caption);

}  // namespace os
}  // namespace lyr
