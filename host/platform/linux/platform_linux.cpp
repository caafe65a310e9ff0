// Linux: nice values stand in for priority classes (raising needs privileges; refusals are
// ignored), the kernel's timers are already fine-grained, and the screen saver is held off by the
// window system's layer (SDL), not here.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "host/platform/platform.h"

namespace tw::host::platform {
namespace {

constexpr int kHighNice = -10;
constexpr int kAboveNormalNice = -5;

int niceFor(Priority priority) {
  return priority == Priority::High ? kHighNice : kAboveNormalNice;
}

// The parent pid from /proc/<pid>/stat; the command name (field 2) may hold spaces and
// parentheses, so parsing starts after its last ')'.
std::optional<pid_t> parentOf(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  pid_t parent = 0;
  if (!(rest >> state >> parent)) return std::nullopt;
  return parent;
}

bool isNumber(const char* name) {
  if (!*name) return false;
  for (const char* c = name; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return true;
}

}  // namespace

// A nice value belongs to one thread on Linux, so every thread of the process gets it; granted
// when every thread took it.
bool setProcessPriority(Priority priority) {
  const int nice = niceFor(priority);
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return setpriority(PRIO_PROCESS, 0, nice) == 0;
  bool granted = true;
  while (dirent* entry = readdir(tasks)) {
    if (!isNumber(entry->d_name)) continue;
    const auto tid = static_cast<id_t>(std::atoi(entry->d_name));
    if (setpriority(PRIO_PROCESS, tid, nice) != 0) granted = false;
  }
  closedir(tasks);
  return granted;
}

// Nothing to ask: the kernel's high-resolution timers already serve sleeps of 1 ms and less.
bool requestHighResolutionTimer() {
  timespec resolution{};
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) return false;
  return resolution.tv_sec == 0 && resolution.tv_nsec <= 1'000'000;
}

bool keepAwake() {
  return false;
}

void raiseChildProcessPriority() {
  DIR* proc = opendir("/proc");
  if (!proc) return;
  const pid_t self = getpid();
  while (dirent* entry = readdir(proc)) {
    if (!isNumber(entry->d_name)) continue;
    if (parentOf(entry->d_name) == self) {
      setpriority(PRIO_PROCESS, static_cast<id_t>(std::atoi(entry->d_name)),
                  niceFor(Priority::AboveNormal));
    }
  }
  closedir(proc);
}

std::optional<std::string> getEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

bool setEnv(const char* name, std::string_view value) {
  return ::setenv(name, std::string(value).c_str(), 1) == 0;
}

bool atQuickExit(void (*handler)()) {
  return std::at_quick_exit(handler) == 0;
}

void quickExit(int code) {
  std::quick_exit(code);
}

std::string restartSelf() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv("/proc/self/exe", argv.data());
  return std::string("execv: ") + std::strerror(errno);
}

namespace {

class LinuxLibrary final : public SharedLibrary {
 public:
  explicit LinuxLibrary(void* handle) : handle_(handle) {}
  ~LinuxLibrary() override { dlclose(handle_); }
  void* symbol(const char* name) const override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

SharedLibraryResult loadSharedLibrary(const std::string& path) {
  if (path.empty()) return {nullptr, "caminho da biblioteca desconhecido"};
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    return {nullptr, error ? error : path + ": dlopen"};
  }
  return {std::make_unique<LinuxLibrary>(handle), {}};
}

std::string steamApiLibraryPath() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (exe.parent_path() / "libsteam_api.so").string();
}

}  // namespace tw::host::platform
