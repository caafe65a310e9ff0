// Run by the Wine smoke test: the Windows halves of the Discord presence and the media controller
// through the real calls.
//   - Discord: a thread of this program serves \\.\pipe\discord-ipc-0 the way the Discord client
//     does (the handshake answered with READY, SET_ACTIVITY answered with its nonce, then CLOSE),
//     and DiscordState connects to it through the client's own pipe name, shows an activity and
//     clears it.
//   - Media: the window walk enumerates the desktop's real windows (their titles are printed) and
//     reads the record.
//   - Steam: the client library is looked for beside the executable (there is none: Steam is
//     absent), then the stand-in built with the check (fake_steam\steam_api64.dll below it) is
//     loaded through LoadLibrary and its functions, and SteamState connects and pumps through it.
//   - Performance: the set-up step's requests (above-normal priority, the 1 ms timer, the awake
//     display) through the real calls; what the system granted is printed as the status record,
//     and the priority class read back must match what was reported.
// With the argument "media" only the second part runs (the smoke test runs it again while the
// game's window is open). Prints one line per part and "ok" at the end; exits with 1 and the
// reason on the first failure.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "common/clock.h"
#include "host/discord_ipc.h"
#include "host/discord_state.h"
#include "host/media_controller.h"
#include "host/performance.h"
#include "host/platform/platform.h"
#include "host/platform/windows/media_windows.h"
#include "host/steam_native.h"
#include "host/steam_state.h"

namespace {

using tw::host::DiscordOpcode;

[[noreturn]] void fail(const std::string& why) {
  std::printf("FAILED: %s\n", why.c_str());
  std::fflush(stdout);
  std::_Exit(1);
}

bool readExact(HANDLE pipe, char* out, DWORD size) {
  while (size > 0) {
    DWORD got = 0;
    if (!ReadFile(pipe, out, size, &got, nullptr) || got == 0) return false;
    out += got;
    size -= got;
  }
  return true;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The text value of `key` in a flat JSON text (the nonce is digits).
std::string field(const std::string& json, const std::string& key) {
  const std::string open = "\"" + key + "\":\"";
  const size_t start = json.find(open);
  if (start == std::string::npos) return {};
  const size_t end = json.find('"', start + open.size());
  return end == std::string::npos ? std::string()
                                  : json.substr(start + open.size(), end - start - open.size());
}

// One frame from the client: its opcode and JSON payload.
std::pair<uint32_t, std::string> readFrame(HANDLE pipe) {
  char header[tw::host::kDiscordFrameHeaderSize];
  if (!readExact(pipe, header, sizeof(header))) fail("the pipe server could not read a frame");
  const auto [opcode, length] = tw::host::decodeDiscordFrameHeader(header);
  std::string payload(length, '\0');
  if (length > 0 && !readExact(pipe, payload.data(), length)) fail("a frame ended early");
  return {opcode, payload};
}

void writeFrame(HANDLE pipe, DiscordOpcode opcode, const std::string& body) {
  const std::string frame = tw::host::encodeDiscordFrame(opcode, body);
  DWORD written = 0;
  if (!WriteFile(pipe, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr) ||
      written != frame.size()) {
    fail("the pipe server could not write");
  }
}

// Serves one connection as the Discord client would; returns what it saw.
std::string serveDiscord(HANDLE pipe) {
  if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
    fail("ConnectNamedPipe");
  }
  const auto [op, hello] = readFrame(pipe);
  if (op != 0 || !has(hello, R"("v":1)") || field(hello, "client_id") != "123456789") {
    fail("unexpected handshake " + hello);
  }
  writeFrame(pipe, DiscordOpcode::Frame, R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})");
  const auto [op2, request] = readFrame(pipe);
  const std::string pid = std::to_string(GetCurrentProcessId());
  const std::string nonce = field(request, "nonce");
  if (op2 != 1 || field(request, "cmd") != "SET_ACTIVITY" || !has(request, "\"pid\":" + pid) ||
      nonce.empty() || field(request, "details") != "Explorando a Cidade") {
    fail("unexpected request " + request);
  }
  writeFrame(pipe, DiscordOpcode::Frame,
             R"({"cmd":"SET_ACTIVITY","evt":null,"data":{},"nonce":")" + nonce + "\"}");
  const auto [op3, bye] = readFrame(pipe);
  if (op3 != 2) fail("no CLOSE frame at the end");
  DisconnectNamedPipe(pipe);
  return "handshake, READY, SET_ACTIVITY (pid " + pid + ", nonce " + nonce + "), CLOSE";
}

void checkDiscord() {
  HANDLE pipe = CreateNamedPipeW(L"\\\\.\\pipe\\discord-ipc-0", PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536,
                                 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) fail("CreateNamedPipeW");
  auto served = std::async(std::launch::async, [pipe] { return serveDiscord(pipe); });

  tw::SteadyClock clock;
  tw::host::DiscordState discord("123456789", std::make_unique<tw::host::DiscordIpcClient>(),
                                 clock);
  if (!discord.connect()) fail("DiscordState could not connect to the pipe");
  discord.setActivity("Explorando a Cidade", "No Lobby", std::nullopt, std::nullopt);
  discord.close();
  if (served.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    fail("the pipe conversation did not finish within 10 s");
  }
  std::printf("discord: %s\n", served.get().c_str());
  CloseHandle(pipe);
}

void checkMedia() {
  int windows = 0;
  int withImage = 0;
  std::string titles;
  tw::host::platform::forEachDesktopWindow([&](const tw::host::WindowRecord& window) {
    ++windows;
    if (window.imagePath && !window.imagePath->empty()) ++withImage;
    titles += (titles.empty() ? "" : " | ") + window.title;
    return true;
  });
  const tw::host::MediaInfo info = tw::host::platform::makeMediaController()->currentTrack();
  std::printf("media: %d visible titled windows (%d with an image path): %s\n", windows, withImage,
              titles.c_str());
  std::printf("media: %s\n", tw::host::mediaInfoJson(info).c_str());
}

void checkSteam() {
  using tw::host::SteamState;
  const std::string beside = tw::host::platform::steamApiLibraryPath();
  const std::string name = "\\steam_api64.dll";
  if (beside.size() <= name.size() ||
      beside.compare(beside.size() - name.size(), name.size(), name)) {
    fail("the Steam library's place is not beside the executable: " + beside);
  }
  SteamState absent(480, tw::host::makeNativeSteamClient());
  if (absent.profile().isConnected) fail("Steam connected without its library");

  const std::string folder = beside.substr(0, beside.size() - name.size() + 1);
  SteamState steam(480, tw::host::makeNativeSteamClient(folder + "fake_steam\\steam_api64.dll"));
  const tw::host::SteamProfile profile = steam.profile();
  if (!profile.isConnected) fail("SteamState did not connect through the stand-in library");
  steam.runCallbacks();
  steam.openOverlay(std::nullopt);
  std::printf("steam: %s\n", tw::host::steamProfileJson(profile).c_str());
}

void checkPerformance() {
  const tw::host::PerformanceGrants grants =
      tw::host::applyPerformanceSettings(std::make_shared<tw::host::SystemPerformanceRequests>());
  const bool aboveNormal = GetPriorityClass(GetCurrentProcess()) == ABOVE_NORMAL_PRIORITY_CLASS;
  if (grants.highPriority != aboveNormal) {
    fail("the priority was reported as " +
         std::string(grants.highPriority ? "granted" : "refused") +
         " but the process runs at another class");
  }
  std::printf("performance: %s\n", tw::host::performanceStatusJson(grants, false).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "media") != 0) {
    checkDiscord();
    checkSteam();
    checkPerformance();
  }
  checkMedia();
  std::printf("ok\n");
  return 0;
}
