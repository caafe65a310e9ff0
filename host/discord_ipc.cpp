/*
 * Turns each request into JSON behind an 8-byte header, writes it to one local stream and then
 * reads frames until one answers it. connect() has to succeed before setActivity(), which uses the
 * stream it leaves open. Both write through send() and then wait in awaitAnswer(), which pulls
 * frames in through receive(). Errors come back as text, and an empty optional means success. A
 * failed setActivity() leaves the stream open, so dropping it is up to the caller through close()
 * or a new connect().
 */
#include "host/discord_ipc.h"

#include <nlohmann/json.hpp>

#include "host/platform/platform.h"

namespace tw::host {
namespace {

using Json = nlohmann::json;
using SteadyTime = std::chrono::steady_clock;

// Frames that are neither the answer nor a ping before the answer comes: a few at most in practice.
constexpr int kMaxFramesPerAnswer = 32;

// Shifting fixes the byte order whatever the host's own order is: 258 is written as 02 01 00 00.
void putLe32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t getLe32(const char* in) {
  uint32_t value = 0;
  // Starts at the highest byte, in[3]. Without the unsigned cast, a byte of 0x80 or more could
  // sign-extend and set all the bits above it.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

std::string text(const Json& object, const char* key) {
  // A missing key, a null or any other non-string value reads as empty instead of throwing, so
  // callers can compare fields without checking them first.
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "message (code)" of an error object, as far as it has them.
std::string errorText(const Json& error) {
  std::string message = error.is_object() ? text(error, "message") : std::string();
  if (message.empty()) message = "erro sem mensagem";
  // contains() has to come first, because operator[] on a const object must not be given a missing
  // key.
  if (error.is_object() && error.contains("code") && error["code"].is_number_integer()) {
    message += " (" + std::to_string(error["code"].get<int64_t>()) + ")";
  }
  return message;
}

}  // namespace

std::string encodeDiscordFrame(DiscordOpcode opcode, std::string_view payload) {
  std::string frame;
  frame.reserve(kDiscordFrameHeaderSize + payload.size());
  putLe32(frame, static_cast<uint32_t>(opcode));
  putLe32(frame, static_cast<uint32_t>(payload.size()));
  frame.append(payload);
  return frame;
}

std::pair<uint32_t, uint32_t> decodeDiscordFrameHeader(const char* header) {
  return {getLe32(header), getLe32(header + 4)};
}

std::string discordHandshakeJson(std::string_view appId) {
  return Json{{"v", 1}, {"client_id", appId}}.dump();
}

std::string discordSetActivityJson(uint32_t pid, std::string_view activityJson,
                                   std::string_view nonce) {
  nlohmann::ordered_json request;
  request["cmd"] = "SET_ACTIVITY";
  request["args"]["pid"] = pid;
  // Parsed so that the activity nests as an object and not as a quoted string. Text that is not
  // valid JSON throws here.
  request["args"]["activity"] = Json::parse(activityJson);
  request["nonce"] = nonce;
  return request.dump();
}

DiscordIpcClient::DiscordIpcClient() : DiscordIpcClient(Options{}) {}

DiscordIpcClient::DiscordIpcClient(Options options) : options_(std::move(options)) {
  if (!options_.addresses) options_.addresses = platform::discordIpcAddresses;
  if (options_.pid == 0) options_.pid = platform::processId();
}

// Defined here because the header only forward-declares LocalStream, and unique_ptr needs the
// complete type to delete it.
DiscordIpcClient::~DiscordIpcClient() = default;

std::optional<std::string> DiscordIpcClient::connect(const std::string& appId) {
  stream_.reset();
  std::string lastError = "nenhum endereço";
  // The first address that opens ends the search. If the handshake on it then fails, the remaining
  // addresses are not tried. Only the last failed address is reported when none opens.
  for (const std::string& address : options_.addresses()) {
    platform::LocalStreamResult opened = platform::connectLocalStream(address, options_.timeout);
    if (!opened.stream) {
      lastError = address + ": " + opened.error;
      continue;
    }
    stream_ = std::move(opened.stream);
    break;
  }
  if (!stream_) return "nenhum pipe do Discord aceitou a conexão (" + lastError + ")";

  auto error = send(DiscordOpcode::Handshake, discordHandshakeJson(appId));
  if (!error) {
    error = awaitAnswer([](const std::string& cmd, const std::string& evt, const std::string&) {
      return cmd == "DISPATCH" && evt == "READY";
    });
  }
  if (error) stream_.reset();
  return error;
}

std::optional<std::string> DiscordIpcClient::setActivity(const std::string& activityJson) {
  if (!stream_) return "sem conexão";
  // A new number for each request, used up even when the send fails, so a late answer to an
  // earlier request cannot be taken for this one.
  const std::string nonce = std::to_string(nextNonce_++);
  if (auto error =
          send(DiscordOpcode::Frame, discordSetActivityJson(options_.pid, activityJson, nonce))) {
    return error;
  }
  return awaitAnswer([&nonce](const std::string& cmd, const std::string&, const std::string& got) {
    return cmd == "SET_ACTIVITY" && got == nonce;
  });
}

void DiscordIpcClient::close() {
  if (!stream_) return;
  // Discord clears the presence when the connection ends; the CLOSE frame says it was on purpose.
  send(DiscordOpcode::Close, "{}");
  stream_.reset();
}

// Requires an open stream: stream_ is dereferenced unchecked, here and in receive().
std::optional<std::string> DiscordIpcClient::send(DiscordOpcode opcode, std::string_view payload) {
  return stream_->writeAll(encodeDiscordFrame(opcode, payload));
}

std::optional<std::string> DiscordIpcClient::receive(DiscordFrame& frame) {
  char header[kDiscordFrameHeaderSize];
  if (auto error = stream_->readExact(header, sizeof(header))) return error;
  const auto [opcode, length] = decodeDiscordFrameHeader(header);
  // Checked before the payload is allocated, since the length comes from the other side. Exactly
  // 65536 bytes still passes.
  if (length > kMaxDiscordFrameSize) {
    return "quadro de " + std::to_string(length) + " bytes recusado";
  }
  frame.opcode = opcode;
  frame.payload.assign(length, '\0');
  if (length == 0) return std::nullopt;
  return stream_->readExact(frame.payload.data(), length);
}

std::optional<std::string> DiscordIpcClient::awaitAnswer(
    const std::function<bool(const std::string&, const std::string&, const std::string&)>& accept) {
  // Each read has its own time limit; the whole wait has it too, so a stream of unrelated frames
  // cannot hold the caller either.
  const auto deadline = SteadyTime::now() + options_.timeout;
  for (int frames = 0; frames < kMaxFramesPerAnswer; ++frames) {
    // Looked at only between frames. A frame begun just before the deadline still gets the
    // stream's own limit for each read, so the wait can run past options_.timeout.
    if (SteadyTime::now() > deadline) return "tempo esgotado";
    DiscordFrame frame;
    if (auto error = receive(frame)) return error;
    // Parsing with exceptions off yields a discarded value for bad text. That value is not an
    // object, so a Frame is rejected below, while a ping is echoed whatever its payload holds.
    const Json body = Json::parse(frame.payload, nullptr, false);
    switch (static_cast<DiscordOpcode>(frame.opcode)) {
      case DiscordOpcode::Ping:
        if (auto error = send(DiscordOpcode::Pong, frame.payload)) return error;
        // Continues the for loop, so a ping uses up one of the 32 frames.
        continue;
      case DiscordOpcode::Close:
        return "o Discord encerrou a conexão: " + errorText(body);
      case DiscordOpcode::Frame:
        break;
      default:
        continue;
    }
    if (!body.is_object()) return "resposta do Discord ilegível";
    const std::string evt = text(body, "evt");
    // Tested before accept and without comparing the nonce, so any ERROR event ends the current
    // wait.
    if (evt == "ERROR") return errorText(body.value("data", Json()));
    if (accept(text(body, "cmd"), evt, text(body, "nonce"))) return std::nullopt;
  }
  return "o Discord não respondeu ao pedido";
}

}  // namespace tw::host
