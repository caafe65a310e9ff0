// Windows: Spotify's track from the title of its main window, and the media keys as synthesised
// key presses (any program that reacts to them is controlled). Win32 only.
#include "host/platform/windows/media_windows.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "host/platform/platform.h"
#include "host/platform/windows/windows_text.h"

namespace tw::host::platform {
namespace {

constexpr int kTextUnits = 512;

// The full path of the window's process image; nullopt when the process cannot be opened, empty
// when its path cannot be read.
std::optional<std::string> imagePathOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  wchar_t path[kTextUnits];
  DWORD size = kTextUnits;
  const BOOL read = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  if (!read) return std::string();
  return narrow(std::wstring_view(path, size));
}

struct Visit {
  const std::function<bool(const WindowRecord&)>* visit;
};

BOOL CALLBACK onWindow(HWND window, LPARAM param) {
  const auto& visit = *reinterpret_cast<Visit*>(param)->visit;
  if (!IsWindowVisible(window)) return TRUE;
  wchar_t title[kTextUnits];
  const int length = GetWindowTextW(window, title, kTextUnits);
  if (length <= 0) return TRUE;
  WindowRecord record{narrow(std::wstring_view(title, static_cast<size_t>(length))), std::nullopt};
  if (!isHelperWindowTitle(record.title)) record.imagePath = imagePathOf(window);
  return visit(record) ? TRUE : FALSE;
}

class WindowsMediaController final : public MediaController {
 public:
  MediaInfo currentTrack() override {
    MediaWalk walk;
    forEachDesktopWindow([&walk](const WindowRecord& window) {
      walk = visitWindow(std::move(walk), window);
      return !walk.done;
    });
    return mediaInfoFromWalk(walk);
  }

  void press(MediaKey key) override {
    const auto vk = static_cast<BYTE>(key);
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  }
};

}  // namespace

void forEachDesktopWindow(const std::function<bool(const WindowRecord&)>& visit) {
  Visit context{&visit};
  EnumWindows(onWindow, reinterpret_cast<LPARAM>(&context));
}

std::unique_ptr<MediaController> makeMediaController() {
  return std::make_unique<WindowsMediaController>();
}

}  // namespace tw::host::platform
