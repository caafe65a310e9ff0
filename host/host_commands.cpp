/*
 * Fills the bridge with the commands pages may call by name, each an entry of name, argument
 * table, thread and body. A body reads its arguments and either answers at once or returns a
 * further step for the UI thread, the blocking pool or Steam's command thread. Window and display
 * bodies look the main window up on each call, because commands are registered before a window
 * exists and it can leave the registry later.
 */
#include "host/host_commands.h"

#include <nlohmann/json.hpp>

#include "host/app_control.h"
#include "host/command_bridge.h"
#include "host/discord_state.h"
#include "host/host_window.h"
#include "host/media_controller.h"
#include "host/performance.h"
#include "host/steam_state.h"
#include "host/updater.h"

namespace tw::host {
namespace {

using Json = nlohmann::json;

// Larger than the launcher's 840x520. The tests spell out the same numbers, so a change here needs
// one there.
constexpr WindowSize kGameWindowSize{1280, 720};

// Results carry JSON text, so these are the bare JSON literals, without quotes.
CommandResult resolveBool(bool value) {
  return CommandResult::resolve(value ? "true" : "false");
}

// An engaged error wins and its text becomes the rejection. `otherwise` is built before the check,
// so pass only a result that has no side effects and does not depend on the call that produced
// `error`.
CommandResult rejectOr(const WindowError& error, CommandResult otherwise) {
  return error ? CommandResult::reject(*error) : std::move(otherwise);
}

// Bodies capture `s` by copy because the caller's struct may be a temporary, as in HostApp's
// constructor. Its members are references, so the copy still reaches the same services.
void addWindowCommands(CommandBridge& bridge, const HostServices& s) {
  bridge.add({"minimize_launcher", {}, RunsOn::UiThread, [s](const Json&, CommandContext&) {
                if (HostWindow* window = s.windows.find(kMainWindowLabel)) window->minimize();
                return CommandResult::resolve();
              }});
  bridge.add({"close_launcher", {}, RunsOn::UiThread, [s](const Json&, CommandContext& ctx) {
                // Delivery is ended only when there is a window to close. Without one the program
                // goes on, and the page gets a normal answer.
                if (HostWindow* window = s.windows.find(kMainWindowLabel)) {
                  // The only window: closing it ends the program, so nothing resolves after it.
                  ctx.endDelivery();
                  window->close();
                }
                return CommandResult::resolve();
              }});
  bridge.add({"restart_app", {}, RunsOn::UiThread, [s](const Json&, CommandContext& ctx) {
                // Ended before the restart call, in the same order as in close_launcher, so no
                // answer goes to a page while the program is on its way out.
                ctx.endDelivery();
                s.app.restart();
                return CommandResult::resolve();
              }});
  bridge.add({"exit_app", {}, RunsOn::UiThread, [s](const Json&, CommandContext& ctx) {
                ctx.endDelivery();
                s.app.exit(0);
                return CommandResult::resolve();
              }});
  // Turns the launcher window into the game window. Each step's outcome is ignored; the window
  // steps run on the UI thread although the command itself runs on a worker.
  bridge.add({"launch_game", {}, RunsOn::AsyncWorker, [s](const Json&, CommandContext&) {
                // The lookup is part of the UI step, so finding the window and using it happen on
                // one thread. A missing window still resolves, unlike in the full-screen commands,
                // which reject.
                return onUiThread([s] {
                  if (HostWindow* window = s.windows.find(kMainWindowLabel)) {
                    // The launcher window is created borderless and not resizable, so the game
                    // needs both switched on.
                    window->setResizable(true);
                    window->setBordered(true);
                    window->setSize(kGameWindowSize);
                    // Has to follow setSize, since the centred position depends on the size: on a
                    // 1920x1080 screen 840x520 sits at (540, 280), but 1280x720 at (320, 180).
                    window->centre();
                    window->focus();
                  }
                  return CommandResult::resolve();
                });
              }});
}

void addDisplayCommands(CommandBridge& bridge, const HostServices& s) {
  bridge.add({"set_game_fullscreen",
              {{"fullscreen", ArgType::Boolean}},
              RunsOn::UiThread,
              [s](const Json& args, CommandContext&) -> CommandOutcome {
                HostWindow* window = s.windows.find(kMainWindowLabel);
                if (!window) return CommandResult::reject(kMainWindowMissing);
                const bool fullscreen = boolArg(args, "fullscreen");
                // The page gets the state it asked for, or the window's error text when the switch
                // is refused. The order in which the two arguments are evaluated does not matter,
                // as resolveBool reads only the local flag.
                return rejectOr(window->setFullscreen(fullscreen), resolveBool(fullscreen));
              }});
  bridge.add({"toggle_game_fullscreen",
              {},
              RunsOn::UiThread,
              [s](const Json&, CommandContext&) -> CommandOutcome {
                HostWindow* window = s.windows.find(kMainWindowLabel);
                if (!window) return CommandResult::reject(kMainWindowMissing);
                // Starts from what the window reports now instead of a flag kept here, so a
                // set_game_fullscreen made in between is taken into account.
                const bool fullscreen = !window->isFullscreen();
                return rejectOr(window->setFullscreen(fullscreen), resolveBool(fullscreen));
              }});
  bridge.add({"get_performance_status", {}, RunsOn::UiThread, [s](const Json&, CommandContext&) {
                // A missing window is no error here: the status then says not full screen, and the
                // grants are still reported.
                const HostWindow* window = s.windows.find(kMainWindowLabel);
                // HostApp registers the commands before its set-up step fills the grants. The body
                // sees the later values only because HostServices holds them by reference.
                return CommandResult::resolve(
                    performanceStatusJson(s.performance, window && window->isFullscreen()));
              }});
}

// Steam calls may block inside the SDK (the first initialisation above all): the UI thread only
// hands each call, in arrival order, to Steam's own command thread.
void addSteamCommands(CommandBridge& bridge, const HostServices& s) {
  // Capturing this reference by reference binds to the SteamState itself, not to the local name,
  // so the bodies stay valid after this function returns.
  SteamState& steam = s.steam;
  bridge.add({"get_steam_profile", {}, RunsOn::UiThread, [&steam](const Json&, CommandContext&) {
                return onPool(steam.commandThread(), [&steam] {
                  return CommandResult::resolve(steamProfileJson(steam.profile()));
                });
              }});
  bridge.add({"set_steam_rich_presence",
              {{"key", ArgType::Text}, {"value", ArgType::Text}},
              RunsOn::UiThread,
              [&steam](const Json& args, CommandContext&) {
                // The texts are read on the UI thread and travel in the job's captures, so the job
                // does not refer to `args` when it runs later.
                return onPool(steam.commandThread(),
                              [&steam, key = textArg(args, "key"), value = textArg(args, "value")] {
                                steam.setRichPresence(key, value);
                                return CommandResult::resolve();
                              });
              }});
  bridge.add({"unlock_steam_achievement",
              {{"achievementName", ArgType::Text}},
              RunsOn::UiThread,
              [&steam](const Json& args, CommandContext&) {
                return onPool(steam.commandThread(),
                              [&steam, name = textArg(args, "achievementName")] {
                                // An unlock that did not succeed is still a resolved command: the
                                // page receives false, not a rejection.
                                return resolveBool(steam.unlockAchievement(name));
                              });
              }});
  bridge.add({"open_steam_overlay",
              {{"dialog", ArgType::TextOrNull}},
              RunsOn::UiThread,
              [&steam](const Json& args, CommandContext&) {
                // A null dialog is let through and handed on as an empty optional; SteamState
                // decides what to open then.
                return onPool(steam.commandThread(),
                              [&steam, dialog = optionalTextArg(args, "dialog")] {
                                steam.openOverlay(dialog);
                                return CommandResult::resolve();
                              });
              }});
  bridge.add({"open_steam_invite_dialog",
              {{"lobbyId", ArgType::UInt64OrNull}},
              RunsOn::UiThread,
              [&steam](const Json& args, CommandContext&) {
                // Steam lobby ids are 64 bits wide, so a narrower integer or a double could alter
                // the id. Null is accepted too and passed on as no lobby.
                return onPool(steam.commandThread(),
                              [&steam, lobbyId = optionalUInt64Arg(args, "lobbyId")] {
                                steam.openInviteDialog(lobbyId);
                                return CommandResult::resolve();
                              });
              }});
}

void addDiscordCommands(CommandBridge& bridge, const HostServices& s) {
  bridge.add({"update_discord_presence",
              {{"details", ArgType::Text},
               {"status", ArgType::Text},
               {"smallImage", ArgType::TextOrNull},
               {"smallText", ArgType::TextOrNull}},
              RunsOn::AsyncWorker,
              [s](const Json& args, CommandContext&) {
                // The worker only collects the arguments. The Discord call itself goes to the
                // blocking pool, so a slow one does not hold up a worker thread.
                return onBlockingPool([s, details = textArg(args, "details"),
                                       status = textArg(args, "status"),
                                       smallImage = optionalTextArg(args, "smallImage"),
                                       smallText = optionalTextArg(args, "smallText")] {
                  s.discord.setActivity(details, status, smallImage, smallText);
                  return CommandResult::resolve();
                });
              }});
  bridge.add({"clear_discord_presence", {}, RunsOn::AsyncWorker, [s](const Json&, CommandContext&) {
                return onBlockingPool([s] {
                  // Clearing goes through close() on the Discord state, not through an activity
                  // with empty texts.
                  s.discord.close();
                  return CommandResult::resolve();
                });
              }});
}

void addMediaCommands(CommandBridge& bridge, const HostServices& s) {
  bridge.add({"get_media_info", {}, RunsOn::AsyncWorker, [s](const Json&, CommandContext&) {
                return onBlockingPool(
                    [s] { return CommandResult::resolve(mediaInfoJson(s.media.currentTrack())); });
              }});
  bridge.add({"send_media_control",
              {{"action", ArgType::Text}},
              RunsOn::AsyncWorker,
              [s](const Json& args, CommandContext&) -> CommandOutcome {
                // An action that maps to no key is ignored: the command resolves and nothing is
                // queued. That early return is a plain result while the last one is a pool step,
                // hence the lambda's declared return type.
                const auto key = mediaKeyForAction(textArg(args, "action"));
                if (!key) return CommandResult::resolve();
                // The capture unwraps the optional, so the job holds the key itself and needs no
                // second check.
                return onBlockingPool([s, key = *key] {
                  s.media.press(key);
                  return CommandResult::resolve();
                });
              }});
}

// Never run downloaded code without the updater's signature check: the body only hands the url
// to the Updater, which refuses when it cannot download and verify.
void addUpdateCommands(CommandBridge& bridge, const HostServices& s) {
  bridge.add({"download_and_install_update",
              {{"url", ArgType::Text}},
              RunsOn::AsyncWorker,
              [s](const Json& args, CommandContext&) {
                return onBlockingPool([s, url = textArg(args, "url")] {
                  // Whatever downloadAndInstall returns becomes the rejection text; this body has
                  // no path that resolves.
                  return CommandResult::reject(s.updater.downloadAndInstall(url));
                });
              }});
}

}  // namespace

// Runs once while HostApp is being constructed. A new group of commands has to be called from
// here, or its names stay unknown to the bridge.
void registerHostCommands(CommandBridge& bridge, const HostServices& services) {
  addWindowCommands(bridge, services);
  addDisplayCommands(bridge, services);
  addSteamCommands(bridge, services);
  addDiscordCommands(bridge, services);
  addMediaCommands(bridge, services);
  addUpdateCommands(bridge, services);
}

}  // namespace tw::host
