// A stand-in for the Discord desktop client's local RPC, on a Unix socket in a folder of its own
// (tests only, Linux). One connection at a time, served on a thread; what it does is chosen by
// its mode, which may change between connections:
//   Ready   answers the handshake with READY and every SET_ACTIVITY with its nonce;
//   Refuse  answers the handshake with a CLOSE frame (an unknown application id);
//   Stall   accepts and never answers;
//   Mute    answers the handshake, then never answers again;
//   Drop    answers the handshake, then hangs up on the first SET_ACTIVITY;
//   Error   answers the handshake, then every SET_ACTIVITY with an ERROR event.
// With pingFirst it sends a PING before answering the handshake and records the PONG.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tw::test {

class FakeDiscordServer {
 public:
  enum class Mode { Ready, Refuse, Stall, Mute, Drop, Error };

  struct Frame {
    uint32_t opcode = 0;
    std::string payload;
  };

  explicit FakeDiscordServer(Mode mode = Mode::Ready) : mode_(mode) {
    char folder[] = "/tmp/tw-discord.XXXXXX";
    if (!::mkdtemp(folder)) throw std::runtime_error("mkdtemp");
    folder_ = folder;
    path_ = folder_ + "/discord-ipc-0";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 4) != 0) {
      throw std::runtime_error("bind " + path_);
    }
    thread_ = std::thread([this] { serve(); });
  }

  ~FakeDiscordServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
    std::filesystem::remove_all(folder_);
  }

  FakeDiscordServer(const FakeDiscordServer&) = delete;
  FakeDiscordServer& operator=(const FakeDiscordServer&) = delete;

  const std::string& path() const { return path_; }
  // A socket path in the same folder where nobody listens.
  std::string deadPath() const { return folder_ + "/discord-ipc-1"; }
  void setMode(Mode mode) { mode_ = mode; }
  void setPingFirst(bool ping) { pingFirst_ = ping; }

  std::vector<std::string> handshakes() const { return copy(handshakes_); }
  std::vector<std::string> requests() const { return copy(requests_); }
  std::vector<std::string> pongs() const { return copy(pongs_); }
  int closeFrames() const { return closeFrames_; }
  int connections() const { return connections_; }
  // Connections that have ended (the client hung up or the server did).
  int ended() const { return ended_; }

 private:
  static constexpr uint32_t kHandshake = 0, kFrame = 1, kClose = 2, kPing = 3, kPong = 4;

  std::vector<std::string> copy(const std::vector<std::string>& from) const {
    std::lock_guard lock(mutex_);
    return from;
  }
  void record(std::vector<std::string>& into, std::string payload) {
    std::lock_guard lock(mutex_);
    into.push_back(std::move(payload));
  }

  // Waits for `fd` to be readable, giving up when the server stops.
  bool readable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  bool readExact(int fd, char* out, size_t size) {
    while (size > 0) {
      if (!readable(fd)) return false;
      const ssize_t n = ::recv(fd, out, size, 0);
      if (n <= 0) return false;
      out += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  std::optional<Frame> readFrame(int fd) {
    char header[8];
    if (!readExact(fd, header, 8)) return std::nullopt;
    Frame frame;
    uint32_t length = 0;
    std::memcpy(&frame.opcode, header, 4);  // the test machines are little-endian
    std::memcpy(&length, header + 4, 4);
    frame.payload.assign(length, '\0');
    if (length > 0 && !readExact(fd, frame.payload.data(), length)) return std::nullopt;
    return frame;
  }

  static void writeFrame(int fd, uint32_t opcode, const std::string& payload) {
    std::string bytes(8, '\0');
    const auto length = static_cast<uint32_t>(payload.size());
    std::memcpy(bytes.data(), &opcode, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    bytes += payload;
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

  void serve() {
    while (!stop_) {
      if (!readable(listener_)) break;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      ++connections_;
      talk(fd);
      ::close(fd);
      ++ended_;
    }
  }

  void talk(int fd) {
    const Mode mode = mode_;
    auto hello = readFrame(fd);
    if (!hello) return;
    if (hello->opcode == kHandshake) record(handshakes_, hello->payload);
    if (mode == Mode::Stall) {
      while (!stop_ && readFrame(fd)) {
      }
      return;
    }
    if (mode == Mode::Refuse) {
      writeFrame(fd, kClose, R"({"code":4000,"message":"Invalid Client ID"})");
      return;
    }
    if (pingFirst_) {
      writeFrame(fd, kPing, R"({"ping":1})");
      auto pong = readFrame(fd);
      if (!pong) return;
      if (pong->opcode == kPong) record(pongs_, pong->payload);
    }
    writeFrame(
        fd, kFrame,
        R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1,"user":{"id":"1","username":"x"}}})");
    while (auto frame = readFrame(fd)) {
      if (frame->opcode == kClose) {
        ++closeFrames_;
        return;
      }
      if (frame->opcode != kFrame) continue;
      record(requests_, frame->payload);
      if (mode == Mode::Drop) return;
      if (mode == Mode::Mute) continue;
      const auto request = nlohmann::json::parse(frame->payload, nullptr, false);
      nlohmann::json answer = {{"cmd", request.value("cmd", "")},
                               {"nonce", request.value("nonce", "")}};
      if (mode == Mode::Error) {
        answer["evt"] = "ERROR";
        answer["data"] = {{"code", 4000}, {"message", "child \"activity\" fails"}};
      } else {
        answer["evt"] = nullptr;
        const auto args = request.value("args", nlohmann::json::object());
        answer["data"] = args.contains("activity") ? args["activity"] : nlohmann::json();
      }
      writeFrame(fd, kFrame, answer.dump());
    }
  }

  std::atomic<Mode> mode_;
  std::atomic<bool> pingFirst_ = false;
  std::atomic<bool> stop_ = false;
  std::string folder_;
  std::string path_;
  int listener_ = -1;
  mutable std::mutex mutex_;
  std::vector<std::string> handshakes_, requests_, pongs_;
  std::atomic<int> closeFrames_ = 0, connections_ = 0, ended_ = 0;
  std::thread thread_;
};

}  // namespace tw::test
