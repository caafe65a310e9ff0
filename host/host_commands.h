// The host command table: the eighteen commands pages may call, with their argument tables, the
// thread each runs on and their bodies.
#pragma once

namespace tw::host {

class AppControl;
class CommandBridge;
class DiscordState;
class MediaController;
struct PerformanceGrants;
class SteamState;
class Updater;
class WindowRegistry;

struct HostServices {
  WindowRegistry& windows;
  AppControl& app;
  SteamState& steam;
  DiscordState& discord;
  MediaController& media;
  Updater& updater;
  const PerformanceGrants& performance;  // what the set-up step was granted
};

inline constexpr const char* kMainWindowMissing = "Janela principal não encontrada";

// Registers every command on the bridge. The services must outlive it.
void registerHostCommands(CommandBridge& bridge, const HostServices& services);

}  // namespace tw::host
