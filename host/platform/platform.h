// The few operating-system calls of the host, implemented in platform/linux and platform/windows.
// Failures of the priority, timer and awake requests are ignored: the host runs on with whatever
// the system granted.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::host {
class MediaController;
}

namespace tw::host::platform {

enum class Priority { High, AboveNormal };

// Each request answers whether the system granted it.
bool setProcessPriority(Priority priority);
// Asks for a 1 ms system timer resolution for the rest of the run; where it must be given back,
// it is at exit and restart (quickExit).
bool requestHighResolutionTimer();
// Keeps the system and the display awake for the rest of the run. Call on the UI thread, after
// the window system started (it may reset the thread's request when it starts).
bool keepAwake();
// Raises every direct child process of this process to above-normal priority (one pass).
void raiseChildProcessPriority();

std::optional<std::string> getEnv(const char* name);
// Returns false when the variable could not be set.
bool setEnv(const char* name, std::string_view value);

// Starts the running executable again with the same command line. Returns "" once the new process
// runs (the caller must then end at once) or the error text. Where the new program replaces this
// process image (Linux), the call returns only on failure.
std::string restartSelf();

// std::at_quick_exit and std::quick_exit, which MinGW-w64's C runtime lacks: quickExit runs the
// registered functions, the latest first, then ends the process without running the atexit
// functions or the destructors of static objects. atQuickExit returns false when it cannot
// register the function.
bool atQuickExit(void (*handler)());
[[noreturn]] void quickExit(int code);

uint32_t processId();

// A byte stream to a server on this machine: a Unix domain socket on Linux, a named pipe on
// Windows. Every call gives up after the stream's time limit, so a server that hangs never holds
// the caller for longer; errors are texts.
class LocalStream {
 public:
  virtual ~LocalStream() = default;
  virtual std::optional<std::string> writeAll(std::string_view bytes) = 0;
  // Exactly `size` bytes, or the error (the time limit, the server closing, a system error).
  virtual std::optional<std::string> readExact(char* out, size_t size) = 0;
};

struct LocalStreamResult {
  std::unique_ptr<LocalStream> stream;  // null on failure
  std::string error;
};

// Connects to `address` (a socket path, or a pipe name such as \\?\pipe\name). `timeout` bounds
// the connection and later each read or write.
LocalStreamResult connectLocalStream(const std::string& address, std::chrono::milliseconds timeout);

// A library loaded at run time (dlopen on Linux, LoadLibrary on Windows). It stays loaded while
// the object lives; the addresses it hands out are valid until then.
class SharedLibrary {
 public:
  virtual ~SharedLibrary() = default;
  // The address of the exported function `name`, or null when the library has none.
  virtual void* symbol(const char* name) const = 0;
};

struct SharedLibraryResult {
  std::unique_ptr<SharedLibrary> library;  // null on failure
  std::string error;
};

SharedLibraryResult loadSharedLibrary(const std::string& path);

// The Steam client library beside the executable: steam_api64.dll on Windows, libsteam_api.so on
// Linux.
std::string steamApiLibraryPath();

// The music program's track and keys: the window walk and synthesised media keys on Windows, the
// players' MPRIS interface on the session bus on Linux.
std::unique_ptr<MediaController> makeMediaController();

// Where the local Discord client listens, in the order to try: the pipe numbers 0 to 9, and on
// Linux each in the runtime and temporary folders (also those of the sandboxed packages).
std::vector<std::string> discordIpcAddresses();

}  // namespace tw::host::platform
