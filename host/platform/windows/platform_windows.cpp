// Windows: priority classes, the multimedia timer, the thread execution state, the toolhelp
// process walk and process creation. Win32 only.
#include <windows.h>
// Separate block: tlhelp32.h needs windows.h first.
#include <tlhelp32.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/platform/platform.h"
#include "host/platform/windows/windows_text.h"

// timeBeginPeriod and timeEndPeriod live in winmm; declared here so the file needs no mmsystem
// header order.
extern "C" __declspec(dllimport) UINT WINAPI timeBeginPeriod(UINT period);
extern "C" __declspec(dllimport) UINT WINAPI timeEndPeriod(UINT period);

namespace tw::host::platform {
namespace {

std::mutex quickExitMutex;
std::vector<void (*)()> quickExitHandlers;

}  // namespace

bool setProcessPriority(Priority priority) {
  const DWORD wanted =
      priority == Priority::High ? HIGH_PRIORITY_CLASS : ABOVE_NORMAL_PRIORITY_CLASS;
  if (!SetPriorityClass(GetCurrentProcess(), wanted)) return false;
  return GetPriorityClass(GetCurrentProcess()) == wanted;
}

namespace {

constexpr UINT kTimerPeriodMs = 1;
constexpr UINT kTimerNoError = 0;  // TIMERR_NOERROR

void releaseHighResolutionTimer() {
  timeEndPeriod(kTimerPeriodMs);
}

}  // namespace

// Each timeBeginPeriod is paired with one timeEndPeriod, made on the way out.
bool requestHighResolutionTimer() {
  if (timeBeginPeriod(kTimerPeriodMs) != kTimerNoError) return false;
  atQuickExit(releaseHighResolutionTimer);
  return true;
}

bool keepAwake() {
  return SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED) != 0;
}

void raiseChildProcessPriority() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != self) continue;
    if (HANDLE child = OpenProcess(PROCESS_SET_INFORMATION, FALSE, entry.th32ProcessID)) {
      SetPriorityClass(child, ABOVE_NORMAL_PRIORITY_CLASS);
      CloseHandle(child);
    }
  }
  CloseHandle(snapshot);
}

std::optional<std::string> getEnv(const char* name) {
  const std::wstring wideName = widen(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD written = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(written);
  return narrow(value);
}

bool setEnv(const char* name, std::string_view value) {
  return SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str()) != 0;
}

bool atQuickExit(void (*handler)()) {
  const std::lock_guard lock(quickExitMutex);
  quickExitHandlers.push_back(handler);
  return true;
}

void quickExit(int code) {
  std::vector<void (*)()> handlers;
  {
    const std::lock_guard lock(quickExitMutex);
    handlers.swap(quickExitHandlers);
  }
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) (*it)();
  std::_Exit(code);
}

namespace {

// The running executable's full path; empty when the system cannot say.
std::wstring executablePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) return std::wstring(path.data(), n);
    path.resize(path.size() * 2);
  }
}

class WindowsLibrary final : public SharedLibrary {
 public:
  explicit WindowsLibrary(HMODULE module) : module_(module) {}
  ~WindowsLibrary() override { FreeLibrary(module_); }
  void* symbol(const char* name) const override {
    return reinterpret_cast<void*>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

}  // namespace

std::string restartSelf() {
  std::wstring path = executablePath();
  if (path.empty()) return lastErrorText();
  std::wstring commandLine = GetCommandLineW();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return lastErrorText();
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

// Always a full path: a bare name would be searched for in the working folder too. The library's
// own dependencies are then looked for beside it first.
SharedLibraryResult loadSharedLibrary(const std::string& path) {
  if (path.empty()) return {nullptr, "caminho da biblioteca desconhecido"};
  HMODULE module = LoadLibraryExW(widen(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return {nullptr, path + ": " + lastErrorText()};
  return {std::make_unique<WindowsLibrary>(module), {}};
}

std::string steamApiLibraryPath() {
  const std::wstring exe = executablePath();
  if (exe.empty()) return {};
  const size_t slash = exe.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : exe.substr(0, slash + 1);
  return narrow(folder) + "steam_api64.dll";
}

}  // namespace tw::host::platform
