// The few operating-system calls of the host, implemented in platform/linux and platform/windows.
// Failures of the priority, timer and awake requests are ignored: the host runs on with whatever
// the system granted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::host::platform {

enum class Priority { High, AboveNormal };

void setProcessPriority(Priority priority);
// Asks for a 1 ms system timer resolution for the rest of the run.
void requestHighResolutionTimer();
// Keeps the system and the display awake for the rest of the run. Call on the UI thread.
void keepAwake();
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

}  // namespace tw::host::platform
