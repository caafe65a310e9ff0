// Windows: the desktop's top-level windows as the media walk reads them. Win32 only.
#pragma once

#include <functional>

#include "host/media_controller.h"

namespace tw::host::platform {

// Calls `visit` for every visible top-level window with a title, in the system's order, until it
// returns false. The image path is read only for windows that are not system helpers.
void forEachDesktopWindow(const std::function<bool(const WindowRecord&)>& visit);

}  // namespace tw::host::platform
