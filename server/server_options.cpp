#include "server/server_options.h"

#include <toml++/toml.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "common/log.h"

namespace tw::server {

namespace {

// Reads the keys of the configuration file that the command line did not set.
bool applyConfigFile(const std::string& path, const CLI::App& app, ServerConfig& c, bool& console) {
  toml::table t;
  try {
    t = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    std::ostringstream where;
    where << e.source().begin;
    log::error("[Server] Erro no arquivo de configuração " + path + " (" + where.str() +
               "): " + std::string(e.description()));
    return false;
  }
  auto unset = [&](const char* flag) { return app.count(flag) == 0; };
  if (auto v = t["bind"].value<std::string>(); v && unset("--bind")) c.bindAddress = *v;
  if (auto v = t["port"].value<int64_t>(); v && unset("--port")) {
    if (*v < 0 || *v > 65535) {
      log::error("[Server] Porta inválida no arquivo de configuração");
      return false;
    }
    c.port = static_cast<uint16_t>(*v);
  }
  if (auto v = t["data_dir"].value<std::string>(); v && unset("--data-dir")) c.dataDir = *v;
  if (auto v = t["map"].value<std::string>(); v && unset("--map")) c.mapPath = *v;
  if (auto v = t["tls_cert"].value<std::string>(); v && unset("--tls-cert")) c.tlsCert = *v;
  if (auto v = t["tls_key"].value<std::string>(); v && unset("--tls-key")) c.tlsKey = *v;
  if (auto v = t["admin_token"].value<std::string>(); v && c.city.adminToken.empty()) {
    c.city.adminToken = *v;
  }
  if (auto v = t["max_connections"].value<int64_t>(); v && unset("--max-connections")) {
    c.maxConnections = static_cast<int>(*v);
  }
  if (auto v = t["view_radius"].value<double>(); v && unset("--view-radius"))
    c.city.viewRadius = *v;
  if (auto v = t["default_view_radius"].value<double>(); v && unset("--default-view-radius")) {
    c.city.defaultViewRadius = *v;
  }
  if (auto v = t["far_per_second"].value<double>(); v && unset("--far-per-second")) {
    c.city.farPerSecond = *v;
  }
  if (auto v = t["far_interval_ms"].value<double>(); v && unset("--far-interval-ms")) {
    c.city.farIntervalMs = *v;
  }
  if (auto v = t["time_scale"].value<double>(); v && unset("--time-scale")) c.city.timeScale = *v;
  if (auto v = t["start_time_of_day"].value<double>(); v) c.city.startTimeOfDay = *v;
  if (auto v = t["write_queue_messages"].value<int64_t>(); v && *v > 0) {
    c.writeQueueMessages = static_cast<size_t>(*v);
  }
  if (auto v = t["write_queue_bytes"].value<int64_t>(); v && *v > 0) {
    c.writeQueueBytes = static_cast<size_t>(*v);
  }
  if (auto v = t["write_interval_ms"].value<double>();
      v && std::isfinite(*v) && unset("--write-interval-ms")) {
    c.writeIntervalMs = std::clamp(*v, 0.0, 1000.0);
  }
  if (auto v = t["idle_timeout_seconds"].value<int64_t>(); v && *v > 0) {
    c.idleTimeoutSeconds = static_cast<int>(*v);
  }
  if (auto v = t["console"].value<bool>(); v && unset("--no-console")) console = *v;
  return true;
}

}  // namespace

ParsedOptions parseServerOptions(int argc, const char* const* argv,
                                 const std::string& environmentToken) {
  ParsedOptions out;
  ServerConfig& c = out.config;
  CLI::App app{
      "tidewell-server: the city server. One port serves the HTTP API (/api/map, /api/status,\n"
      "/api/version, /api/network-info) and the game's WebSocket sessions; with a certificate\n"
      "and key both are served over TLS (https/wss). SIGINT or SIGTERM save every player's\n"
      "position and close the connections. Administration commands are read from standard\n"
      "input (type \"help\") and accepted over the socket from clients holding the admin token.",
      "tidewell-server"};
  std::string configPath;
  std::string adminToken;
  int port = c.port;
  bool noConsole = false;
  app.add_option("-c,--config", configPath,
                 "TOML configuration file; flags given on the command line win over its keys")
      ->check(CLI::ExistingFile);
  app.add_option("-b,--bind", c.bindAddress, "Address to listen on (0.0.0.0 for every interface)")
      ->capture_default_str();
  app.add_option("-p,--port", port, "Port for HTTP and WebSocket; 0 picks a free port")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("-d,--data-dir", c.dataDir,
                 "Folder for the database (city.sqlite3: accounts, positions, bans)")
      ->capture_default_str();
  app.add_option("-m,--map", c.mapPath,
                 "Map document served at /api/map and used for parked vehicles (default: the "
                 "shipped city)");
  app.add_option("--tls-cert", c.tlsCert, "PEM certificate chain; enables https and wss");
  app.add_option("--tls-key", c.tlsKey, "PEM private key of the certificate");
  app.add_option("--admin-token", adminToken,
                 "Secret that lets a client send admin commands (also $TIDEWELL_ADMIN_TOKEN or "
                 "admin_token in the file; without one, administration is console-only)");
  app.add_option("--max-connections", c.maxConnections, "Open sockets accepted at once")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--view-radius", c.city.viewRadius,
                 "Largest view circle (px) a client may report with traffic_view; others' moves "
                 "arrive at full rate inside its view")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--default-view-radius", c.city.defaultViewRadius,
                 "View radius (px) around a client's own player until its traffic_view arrives")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--far-interval-ms", c.city.farIntervalMs,
                 "Interval between moves sent about one player beyond a client's view")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--far-per-second", c.city.farPerSecond,
                 "Moves about players beyond its view a client gets per second at most")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--time-scale", c.city.timeScale, "Game hours per real second of the clock")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--write-interval-ms", c.writeIntervalMs,
                 "Least time between two writes to one client: what is queued meanwhile leaves "
                 "in one write (fewer system calls in a crowd, at most this much added delay)")
      ->check(CLI::Range(0.0, 1000.0))
      ->capture_default_str();
  app.add_flag("--no-console", noConsole, "Do not read commands from standard input");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    out.exitCode = app.exit(e);
    return out;
  }
  c.port = static_cast<uint16_t>(port);
  if (!adminToken.empty()) {
    c.city.adminToken = adminToken;
  } else if (!environmentToken.empty()) {
    c.city.adminToken = environmentToken;
  }
  out.console = !noConsole;
  if (!configPath.empty() && !applyConfigFile(configPath, app, c, out.console)) {
    out.exitCode = 2;
  }
  return out;
}

std::string runConsoleCommand(CityServer& city, const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  auto rest = [&] {
    std::string r;
    std::getline(in, r);
    const size_t start = r.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : r.substr(start);
  };
  auto outcome = [](const CityServer::AdminOutcome& o) {
    return std::string(o.ok ? "ok: " : "erro: ") + o.message;
  };
  if (cmd.empty()) return "";
  if (cmd == "help") {
    return "comandos: players | kick ID [motivo] | ban ID MINUTOS [motivo] (0 = sem prazo) | "
           "unban NOME | teleport ID X Y [ELEVACAO] | reload | save";
  }
  if (cmd == "players") {
    std::ostringstream o;
    o << city.onlinePlayers() << " online";
    for (const auto& p : city.players()) {
      o << "\n  " << p.id << "  " << p.name << "  (" << std::lround(p.x) << ", " << std::lround(p.y)
        << ")  " << p.mode;
    }
    return o.str();
  }
  if (cmd == "kick") {
    std::string id;
    in >> id;
    return outcome(city.kick(id, rest()));
  }
  if (cmd == "ban") {
    std::string id;
    double minutes = -1;
    in >> id >> minutes;
    if (!in) return "uso: ban ID MINUTOS [motivo]";
    return outcome(city.ban(id, minutes, rest()));
  }
  if (cmd == "unban") return outcome(city.unban(rest()));
  if (cmd == "teleport") {
    std::string id;
    double x = 0, y = 0, elevation = 0;
    in >> id >> x >> y;
    if (!in) return "uso: teleport ID X Y [ELEVACAO]";
    in >> elevation;
    return outcome(city.teleport(id, x, y, std::isfinite(elevation) ? elevation : 0));
  }
  if (cmd == "reload") {
    return city.reloadMap && city.reloadMap() ? "ok: mapa recarregado e enviado"
                                              : "erro: falha ao recarregar o mapa";
  }
  if (cmd == "save") {
    city.saveAll();
    return "ok: posições gravadas";
  }
  return "comando desconhecido (help lista os comandos)";
}

}  // namespace tw::server
