#pragma once
// For real-window tests: the close request a window manager sends when the
// user clicks a window's close button (WM_DELETE_WINDOW), which Xvfb without
// a window manager cannot send and xdotool of Debian 12 has no command for.
#include <string>

namespace test_support {

// Sends the request to the X window `window` (an id as xdotool prints it) on
// `display`; false when the display could not be opened or the id is no number.
bool SendCloseRequest(const std::string& display, const std::string& window);

}  // namespace test_support
