// The Discord desktop client's local RPC: frames of a little-endian opcode and payload length
// followed by the payload's JSON text, over a local stream (a named pipe on Windows, a Unix socket
// on Linux). DiscordIpcClient speaks it for DiscordState: the handshake with the application id
// and its READY answer, SET_ACTIVITY with our process id and a nonce, PING answered with PONG, and
// CLOSE. Every wait ends after the client's time limit and reads as a failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/discord_state.h"

namespace tw::host {

namespace platform {
class LocalStream;
}

enum class DiscordOpcode : uint32_t { Handshake = 0, Frame = 1, Close = 2, Ping = 3, Pong = 4 };

inline constexpr size_t kDiscordFrameHeaderSize = 8;
// Discord's answers are a few kilobytes; anything claiming more is not Discord.
inline constexpr uint32_t kMaxDiscordFrameSize = 64 * 1024;

struct DiscordFrame {
  uint32_t opcode = 0;
  std::string payload;
};

std::string encodeDiscordFrame(DiscordOpcode opcode, std::string_view payload);
// The opcode and payload length of a frame header.
std::pair<uint32_t, uint32_t> decodeDiscordFrameHeader(const char* header);

std::string discordHandshakeJson(std::string_view appId);
// The SET_ACTIVITY request; a null activity clears the presence.
std::string discordSetActivityJson(uint32_t pid, std::string_view activityJson,
                                   std::string_view nonce);

class DiscordIpcClient final : public DiscordClient {
 public:
  struct Options {
    // Bounds the connection to each address and every read or write after it.
    std::chrono::milliseconds timeout{3000};
    // The addresses to try in order; the platform's Discord pipes when empty.
    std::function<std::vector<std::string>()> addresses;
    uint32_t pid = 0;  // this process when 0
  };

  DiscordIpcClient();
  explicit DiscordIpcClient(Options options);
  ~DiscordIpcClient() override;

  std::optional<std::string> connect(const std::string& appId) override;
  std::optional<std::string> setActivity(const std::string& activityJson) override;
  void close() override;

 private:
  std::optional<std::string> send(DiscordOpcode opcode, std::string_view payload);
  std::optional<std::string> receive(DiscordFrame& frame);
  // Reads frames until `accept` takes one (answering pings on the way); the error of a CLOSE
  // frame, an ERROR event or the stream.
  std::optional<std::string> awaitAnswer(
      const std::function<bool(const std::string& cmd, const std::string& evt,
                               const std::string& nonce)>& accept);

  Options options_;
  std::unique_ptr<platform::LocalStream> stream_;
  uint64_t nextNonce_ = 1;
};

}  // namespace tw::host
