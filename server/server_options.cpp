/*
 * Builds the server's configuration in three passes and, separately, turns lines typed by an
 * operator into calls on the running city. The command line is parsed first, into the config's own
 * fields or into locals that need converting. The environment's secrets follow, and the
 * configuration file comes last, filling what the earlier passes left unset. That order carries
 * the precedence: the file pass asks the parser which flags were given and checks whether the
 * secrets are still empty. A refused flag or file value becomes an exit code in the result, which
 * the caller has to check before using the config.
 */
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

constexpr int64_t kMinuteMs = 60 * 1000;
// Typed int64_t because lifetimes in days outgrow 32 bits: 30 days is 30 * 86,400,000 =
// 2,592,000,000 ms.
constexpr int64_t kDayMs = 24 * 60 * kMinuteMs;

// A whole positive number of `unit` ms from the file, when the key is there.
bool readLifetime(const toml::table& t, const char* key, int64_t unitMs, int64_t& out) {
  // The node is fetched before its value so that a missing key, which keeps the default, can be
  // told from a key of another type, which is an error: reset_lifetime_minutes = "uma hora" has a
  // node but no integer value.
  const toml::node* node = t.get(key);
  if (!node) return true;
  const auto v = node->value<int64_t>();
  if (!v || *v <= 0) {
    log::error(std::string("[Server] ") + key + " deve ser um número inteiro positivo");
    return false;
  }
  out = *v * unitMs;
  return true;
}

// The account service's keys of the configuration file.
template <class Unset>
bool applyAccountKeys(const toml::table& t, const Unset& unset, AccountSettings& a) {
  // A key whose flag was given is skipped before it is looked at, so a bad value in the file is
  // not reported then.
  if (unset("--token-lifetime-minutes")) {
    if (!readLifetime(t, "token_lifetime_minutes", kMinuteMs, a.tokenLifetimeMs)) return false;
  }
  if (unset("--refresh-lifetime-days")) {
    if (!readLifetime(t, "refresh_lifetime_days", kDayMs, a.refreshLifetimeMs)) return false;
  }
  if (unset("--reset-lifetime-minutes")) {
    if (!readLifetime(t, "reset_lifetime_minutes", kMinuteMs, a.resetLifetimeMs)) return false;
  }
  // Pairs a file key with its flag and the setting it fills, so the four rate limits share one
  // check.
  struct Rate {
    const char* key;
    const char* flag;
    double* value;
  };
  for (const Rate& r :
       {Rate{"auth_address_burst", "--auth-address-burst", &a.addressBurst},
        Rate{"auth_address_per_minute", "--auth-address-per-minute", &a.addressPerMinute},
        Rate{"auth_account_burst", "--auth-account-burst", &a.accountBurst},
        Rate{"auth_account_per_minute", "--auth-account-per-minute", &a.accountPerMinute}}) {
    const toml::node* node = t.get(r.key);
    if (!node || !unset(r.flag)) continue;
    const auto v = node->value<double>();
    // TOML has inf and nan literals, and nan < 1 is false, so the lower bound alone would let nan
    // through. A burst of 0.5 is refused, 1 is accepted.
    if (!v || !std::isfinite(*v) || *v < 1) {
      log::error(std::string("[Server] ") + r.key + " deve ser um número a partir de 1");
      return false;
    }
    *r.value = *v;
  }
  if (auto v = t["auth_pending_hashes"].value<int64_t>(); v && unset("--auth-pending-hashes")) {
    if (*v < 1) {
      log::error("[Server] auth_pending_hashes deve ser pelo menos 1");
      return false;
    }
    a.maxPendingHashes = static_cast<int>(*v);
  }
  if (auto v = t["public_url"].value<std::string>(); v && unset("--public-url")) a.publicUrl = *v;
  if (auto v = t["smtp_host"].value<std::string>(); v && unset("--smtp-host")) a.mail.host = *v;
  if (auto v = t["smtp_port"].value<int64_t>(); v && unset("--smtp-port")) {
    if (*v < 1 || *v > 65535) {
      log::error("[Server] smtp_port inválida no arquivo de configuração");
      return false;
    }
    a.mail.port = static_cast<int>(*v);
  }
  if (auto v = t["smtp_user"].value<std::string>(); v && unset("--smtp-user")) a.mail.user = *v;
  if (auto v = t["smtp_from"].value<std::string>(); v && unset("--smtp-from")) a.mail.from = *v;
  // The environment's password, when there is one, was set before the file was read.
  if (auto v = t["smtp_password"].value<std::string>(); v && a.mail.password.empty()) {
    a.mail.password = *v;
  }
  return true;
}

// Reads the keys of the configuration file that the command line did not set.
bool applyConfigFile(const std::string& path, const CLI::App& app, ServerConfig& c, bool& console) {
  toml::table t;
  // A file that cannot be opened or is not valid TOML throws here, before any key has been
  // applied.
  try {
    t = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    std::ostringstream where;
    where << e.source().begin;
    log::error("[Server] Erro no arquivo de configuração " + path + " (" + where.str() +
               "): " + std::string(e.description()));
    return false;
  }
  // count() is how often the flag appeared on the command line, so 0 means the field still holds
  // its default. The name has to be one registered in parseServerOptions, option group included:
  // CLI11 throws for an unknown one.
  auto unset = [&](const char* flag) { return app.count(flag) == 0; };
  if (auto v = t["bind"].value<std::string>(); v && unset("--bind")) c.bindAddress = *v;
  if (auto v = t["port"].value<int64_t>(); v && unset("--port")) {
    // The range is tested before the cast to 16 bits, where 65536 would wrap to 0 and silently
    // mean "any free port".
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
  // The flag and the environment were settled into this field before the file is read, so an empty
  // token means neither supplied one.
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
  if (auto v = t["traffic_cars"].value<int64_t>(); v && unset("--traffic-cars")) {
    // Out-of-range counts are pulled into the range instead of refused as the flag does: -5
    // becomes 0. Clamping in 64 bits first keeps the narrowing to int exact.
    c.city.trafficCars = static_cast<int>(std::clamp<int64_t>(*v, 0, kMaxTrafficCars));
  }
  if (auto v = t["start_time_of_day"].value<double>(); v) c.city.startTimeOfDay = *v;
  // Zero and negative limits are passed over and the default stays; the check also keeps a
  // negative number from turning into a huge size_t.
  if (auto v = t["write_queue_messages"].value<int64_t>(); v && *v > 0) {
    c.writeQueueMessages = static_cast<size_t>(*v);
  }
  if (auto v = t["write_queue_bytes"].value<int64_t>(); v && *v > 0) {
    c.writeQueueBytes = static_cast<size_t>(*v);
  }
  // Infinite and nan values are ignored, as std::clamp would hand nan back unchanged. A finite
  // 5000 becomes 1000, the flag's upper limit.
  if (auto v = t["write_interval_ms"].value<double>();
      v && std::isfinite(*v) && unset("--write-interval-ms")) {
    c.writeIntervalMs = std::clamp(*v, 0.0, 1000.0);
  }
  if (auto v = t["idle_timeout_seconds"].value<int64_t>(); v && *v > 0) {
    c.idleTimeoutSeconds = static_cast<int>(*v);
  }
  if (auto v = t["console"].value<bool>(); v && unset("--no-console")) console = *v;
  // The keys above are already in c when an account key is refused, so after false the config is
  // only partly filled and must not be used.
  return applyAccountKeys(t, unset, c.accounts);
}

}  // namespace

// The parser keeps references to the fields and locals registered below, so they have to stay
// alive until parse() is done. Defaults come from ServerConfig itself; capture_default_str()
// copies the value held at that moment into the help text, so a field must have its default before
// its option is added.
ParsedOptions parseServerOptions(int argc, const char* const* argv,
                                 const ServerEnvironment& environment) {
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
  app.add_option("--traffic-cars", c.city.trafficCars,
                 "Computer-driven cars on the city's roads (0: no traffic)")
      ->check(CLI::Range(0, kMaxTrafficCars))
      ->capture_default_str();
  app.add_option("--write-interval-ms", c.writeIntervalMs,
                 "Least time between two writes to one client: what is queued meanwhile leaves "
                 "in one write (fewer system calls in a crowd, at most this much added delay)")
      ->check(CLI::Range(0.0, 1000.0))
      ->capture_default_str();
  app.add_flag("--no-console", noConsole, "Do not read commands from standard input");

  AccountSettings& a = c.accounts;
  // The flags speak in minutes and days while the config holds milliseconds. The division
  // truncates and the product is written back even when no flag was given, so the defaults have to
  // be whole units: 90,000 ms would return as 60,000.
  int64_t tokenMinutes = a.tokenLifetimeMs / kMinuteMs;
  int64_t refreshDays = a.refreshLifetimeMs / kDayMs;
  int64_t resetMinutes = a.resetLifetimeMs / kMinuteMs;
  // The group gives these options their own heading in the help; they are still found by name
  // through `app`, which unset() relies on.
  auto* accounts = app.add_option_group(
      "Accounts", "Sign-in under /api/auth/ (tokens, rate limits, password reset mail)");
  accounts
      ->add_option("--token-lifetime-minutes", tokenMinutes,
                   "How long a signed identity token is good for; clients refresh it before")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  accounts
      ->add_option("--refresh-lifetime-days", refreshDays,
                   "How long an unused refresh token (a kept session) is good for")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  accounts
      ->add_option("--reset-lifetime-minutes", resetMinutes,
                   "How long a password reset link is good for")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  accounts
      ->add_option("--auth-address-burst", a.addressBurst,
                   "Account requests one address may make at once before it is slowed down")
      ->check(CLI::Range(1.0, 1e9))
      ->capture_default_str();
  accounts
      ->add_option("--auth-address-per-minute", a.addressPerMinute,
                   "Account requests per minute one address gets back after its burst")
      ->check(CLI::Range(1.0, 1e9))
      ->capture_default_str();
  accounts
      ->add_option("--auth-account-burst", a.accountBurst,
                   "Sign-in attempts on one e-mail at once, from any address")
      ->check(CLI::Range(1.0, 1e9))
      ->capture_default_str();
  accounts
      ->add_option("--auth-account-per-minute", a.accountPerMinute,
                   "Sign-in attempts per minute one e-mail gets back after its burst")
      ->check(CLI::Range(1.0, 1e9))
      ->capture_default_str();
  accounts
      ->add_option("--auth-pending-hashes", a.maxPendingHashes,
                   "Password checks waiting for the hashing worker; more answer "
                   "auth/too-many-requests")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  accounts->add_option("--public-url", a.publicUrl,
                       "Address reset links point to, e.g. https://city.example:3000 (default: "
                       "the server's own)");
  accounts->add_option("--smtp-host", a.mail.host,
                       "Mail server the reset links are e-mailed through (port 465: TLS; others: "
                       "STARTTLS when offered). Unset: the links are written to the log");
  accounts->add_option("--smtp-port", a.mail.port, "Port of the mail server")
      ->check(CLI::Range(1, 65535))
      ->capture_default_str();
  accounts->add_option("--smtp-user", a.mail.user,
                       "User on the mail server; its password comes from $TIDEWELL_SMTP_PASSWORD "
                       "or smtp_password in the file (never a flag, never logged)");
  accounts->add_option("--smtp-from", a.mail.from, "From address of the reset e-mails");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help also leaves through this exception. exit() prints the help or the error and gives the
    // process code, 0 for help and nonzero for a mistake.
    out.exitCode = app.exit(e);
    return out;
  }
  c.port = static_cast<uint16_t>(port);
  // Back to milliseconds: --token-lifetime-minutes 30 becomes 30 * 60,000 = 1,800,000. These lines
  // must come before the file is applied, or they would overwrite its values.
  a.tokenLifetimeMs = tokenMinutes * kMinuteMs;
  a.refreshLifetimeMs = refreshDays * kDayMs;
  a.resetLifetimeMs = resetMinutes * kMinuteMs;
  a.mail.password = environment.smtpPassword;
  if (!adminToken.empty()) {
    c.city.adminToken = adminToken;
  } else if (!environment.adminToken.empty()) {
    c.city.adminToken = environment.adminToken;
  }
  // Settled before the file is read: --no-console makes it false and blocks the file's console
  // key, while without the flag console = false can still turn it off.
  out.console = !noConsole;
  if (!configPath.empty() && !applyConfigFile(configPath, app, c, out.console)) {
    out.exitCode = 2;
  }
  return out;
}

// One stream feeds the whole command: the first word picks the branch, which then extracts the
// arguments it needs in order and may hand what is left to rest(). A blank line gives an empty
// reply.
std::string runConsoleCommand(CityServer& city, const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  // Takes everything after the words already read and drops the spaces in front, so "kick 7 falou
  // demais" gives id "7" and reason "falou demais". It uses up the stream, so it has to come after
  // the other arguments. With nothing left it returns an empty string.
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
    // The stream fails when the ID is missing or MINUTOS is not a number, so "ban 7 spam" gets the
    // usage line. Text ending right after the number is not a failure; the reason is then empty.
    if (!in) return "uso: ban ID MINUTOS [motivo]";
    return outcome(city.ban(id, minutes, rest()));
  }
  // The whole remainder is the name, so names of several words work without quotes.
  if (cmd == "unban") return outcome(city.unban(rest()));
  if (cmd == "teleport") {
    std::string id;
    double x = 0, y = 0, elevation = 0;
    in >> id >> x >> y;
    // Tested before the optional elevation is read: leaving that one out also puts the stream in a
    // failed state, and elevation then stays 0.
    if (!in) return "uso: teleport ID X Y [ELEVACAO]";
    in >> elevation;
    return outcome(city.teleport(id, x, y, std::isfinite(elevation) ? elevation : 0));
  }
  if (cmd == "reload") {
    // reloadMap is a callback that may be empty, so it is tested before the call; an empty one
    // gets the same reply as a failed reload.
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
