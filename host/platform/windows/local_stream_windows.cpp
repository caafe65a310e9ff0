// Windows: local streams are named pipes opened for overlapped I/O, so every read and write can be
// waited on with the stream's time limit and cancelled when it runs out. Win32 only.
#include <windows.h>

#include <algorithm>
#include <string>

#include "host/platform/platform.h"
#include "host/platform/windows/windows_text.h"

namespace tw::host::platform {
namespace {

using SteadyTime = std::chrono::steady_clock;

// Owns the pipe and the event. All transfers share that one event, so only one read or write may
// run at a time.
class PipeStream final : public LocalStream {
 public:
  PipeStream(HANDLE pipe, HANDLE event, std::chrono::milliseconds timeout)
      : pipe_(pipe), event_(event), timeout_(timeout) {}
  ~PipeStream() override {
    CloseHandle(pipe_);
    CloseHandle(event_);
  }
  PipeStream(const PipeStream&) = delete;
  PipeStream& operator=(const PipeStream&) = delete;

  std::optional<std::string> writeAll(std::string_view bytes) override {
    // Set once for the whole call, so the pieces share the limit: with 1000 ms, a first piece that
    // took 700 leaves 300 for the rest.
    const auto deadline = SteadyTime::now() + timeout_;
    while (!bytes.empty()) {
      DWORD done = 0;
      // The cast only serves transfer's shared pointer for both directions; WriteFile does not
      // change the data.
      if (auto error =
              transfer(true, const_cast<char*>(bytes.data()), bytes.size(), deadline, done)) {
        return error;
      }
      bytes.remove_prefix(done);
    }
    return std::nullopt;
  }

  std::optional<std::string> readExact(char* out, size_t size) override {
    const auto deadline = SteadyTime::now() + timeout_;
    while (size > 0) {
      DWORD done = 0;
      if (auto error = transfer(false, out, size, deadline, done)) return error;
      // Without this, a read that ends with no bytes would repeat until the deadline. After an
      // error `out` may hold part of the data.
      if (done == 0) return "conexão encerrada pelo outro lado";
      out += done;
      size -= done;
    }
    return std::nullopt;
  }

 private:
  static std::optional<std::string> failure(DWORD code) {
    // These codes mean that the other end is gone, so they get the same text as an empty read.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED || code == ERROR_NO_DATA) {
      return "conexão encerrada pelo outro lado";
    }
    return errorText(code);
  }

  // One overlapped read or write, waited on until the deadline; cancelled when it passes.
  std::optional<std::string> transfer(bool write, char* data, size_t size,
                                      SteadyTime::time_point deadline, DWORD& done) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyTime::now()).count();
    if (left <= 0) return "tempo esgotado";
    // At most 1 MiB at a time, which also makes the size fit a DWORD: 3,000,000 bytes need at
    // least three rounds.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1 << 20));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event_;
    // The event is manual-reset, so a finished transfer leaves it signalled; it is cleared before
    // the next one starts.
    ResetEvent(event_);
    const BOOL started = write ? WriteFile(pipe_, data, chunk, nullptr, &overlapped)
                               : ReadFile(pipe_, data, chunk, nullptr, &overlapped);
    if (!started) {
      const DWORD code = GetLastError();
      // A message-mode pipe reports a partly read message; the rest comes with the next read.
      if (code != ERROR_IO_PENDING && code != ERROR_MORE_DATA) return failure(code);
    }
    if (WaitForSingleObject(event_, static_cast<DWORD>(left)) != WAIT_OBJECT_0) {
      CancelIoEx(pipe_, &overlapped);
      // Cancelling is only a request: this waits until the operation has really ended, because
      // until then the system may still use `overlapped` on this stack and the caller's buffer.
      GetOverlappedResult(pipe_, &overlapped, &done, TRUE);
      return "tempo esgotado";
    }
    if (!GetOverlappedResult(pipe_, &overlapped, &done, FALSE)) {
      const DWORD code = GetLastError();
      // Here too a partly read message counts as success, with the bytes so far in `done`.
      if (code != ERROR_MORE_DATA) return failure(code);
    }
    return std::nullopt;
  }

  HANDLE pipe_;
  HANDLE event_;
  std::chrono::milliseconds timeout_;
};

}  // namespace

uint32_t processId() {
  return static_cast<uint32_t>(GetCurrentProcessId());
}

LocalStreamResult connectLocalStream(const std::string& address,
                                     std::chrono::milliseconds timeout) {
  const std::wstring name = widen(address);
  HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
  // Every instance busy: wait (within the time limit) for one to free up, once.
  if (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY &&
      WaitNamedPipeW(name.c_str(), static_cast<DWORD>(timeout.count()))) {
    // A free instance is not reserved by the wait, so this open can fail as well; the check below
    // covers both attempts.
    pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
  }
  if (pipe == INVALID_HANDLE_VALUE) return {nullptr, lastErrorText()};
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) {
    // Taken before CloseHandle, which may change the last error.
    const std::string error = lastErrorText();
    CloseHandle(pipe);
    return {nullptr, error};
  }
  return {std::make_unique<PipeStream>(pipe, event, timeout), {}};
}

std::vector<std::string> discordIpcAddresses() {
  std::vector<std::string> addresses;
  for (int pipe = 0; pipe < 10; ++pipe) {
    addresses.push_back("\\\\?\\pipe\\discord-ipc-" + std::to_string(pipe));
  }
  return addresses;
}

}  // namespace tw::host::platform
