// Linux: local streams are Unix domain sockets, used without blocking and waited on with poll(), so
// every connect, read and write ends by the stream's time limit.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "host/platform/platform.h"

namespace tw::host::platform {
namespace {

using Clock = std::chrono::steady_clock;

std::string errnoText(const char* what, int code) {
  return std::string(what) + ": " + std::strerror(code);
}

// Waits until `fd` is ready for `events` or the deadline passes; the error text otherwise.
std::optional<std::string> waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return "tempo esgotado";
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return std::nullopt;  // ready, or an error the next call reports
    if (n == 0) return "tempo esgotado";
    if (errno != EINTR) return errnoText("poll", errno);
  }
}

class UnixStream final : public LocalStream {
 public:
  UnixStream(int fd, std::chrono::milliseconds timeout) : fd_(fd), timeout_(timeout) {}
  ~UnixStream() override { ::close(fd_); }
  UnixStream(const UnixStream&) = delete;
  UnixStream& operator=(const UnixStream&) = delete;

  std::optional<std::string> writeAll(std::string_view bytes) override {
    const auto deadline = Clock::now() + timeout_;
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errnoText("send", errno);
      if (auto error = waitFor(fd_, POLLOUT, deadline)) return error;
    }
    return std::nullopt;
  }

  std::optional<std::string> readExact(char* out, size_t size) override {
    const auto deadline = Clock::now() + timeout_;
    while (size > 0) {
      const ssize_t n = ::recv(fd_, out, size, 0);
      if (n > 0) {
        out += n;
        size -= static_cast<size_t>(n);
        continue;
      }
      if (n == 0) return "conexão encerrada pelo outro lado";
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errnoText("recv", errno);
      if (auto error = waitFor(fd_, POLLIN, deadline)) return error;
    }
    return std::nullopt;
  }

 private:
  int fd_;
  std::chrono::milliseconds timeout_;
};

}  // namespace

uint32_t processId() {
  return static_cast<uint32_t>(::getpid());
}

LocalStreamResult connectLocalStream(const std::string& address,
                                     std::chrono::milliseconds timeout) {
  sockaddr_un target{};
  target.sun_family = AF_UNIX;
  if (address.size() >= sizeof(target.sun_path)) return {nullptr, "caminho longo demais"};
  std::memcpy(target.sun_path, address.c_str(), address.size() + 1);

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return {nullptr, errnoText("socket", errno)};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
    // A Unix socket connects at once or not at all; EAGAIN means the listener's queue is full,
    // which a hung server shows too.
    const int code = errno;
    ::close(fd);
    return {nullptr, errnoText("connect", code)};
  }
  return {std::make_unique<UnixStream>(fd, timeout), {}};
}

std::vector<std::string> discordIpcAddresses() {
  std::vector<std::string> folders;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
    std::string folder = getEnv(name).value_or("");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) continue;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  if (std::find(folders.begin(), folders.end(), "/tmp") == folders.end()) folders.push_back("/tmp");
  // The Flatpak and Snap packages of Discord keep their sockets one folder further down.
  constexpr std::array<const char*, 3> kSubfolders{"/", "/app/com.discordapp.Discord/",
                                                   "/snap.discord/"};
  std::vector<std::string> addresses;
  for (int pipe = 0; pipe < 10; ++pipe) {
    for (const std::string& folder : folders) {
      for (const char* sub : kSubfolders) {
        addresses.push_back(folder + sub + "discord-ipc-" + std::to_string(pipe));
      }
    }
  }
  return addresses;
}

}  // namespace tw::host::platform
