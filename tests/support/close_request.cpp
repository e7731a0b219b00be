/*
 * Opens its own short-lived connection to an X server and sends one window the WM_DELETE_WINDOW
 * client message, with no window manager involved.
 */
#include "tests/support/close_request.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace test_support {

bool SendCloseRequest(const std::string& display, const std::string& window) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(window.c_str(), &end, 10);
  // strtoul stops at the first character that is no digit, so "12x" is refused here.
  if (window.empty() || *end != '\0') return false;
  ::Display* server = XOpenDisplay(display.c_str());
  if (server == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(server, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(server, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(server, id, False, NoEventMask, &event) != 0;
  XCloseDisplay(server);  // flushes the request
  return sent;
}

}  // namespace test_support
