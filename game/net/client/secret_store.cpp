#include "game/net/client/secret_store.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/log.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tw::net {

std::optional<std::string> FileSecretStore::load() const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  std::string secret = text.str();
  if (secret.empty()) return std::nullopt;
  return secret;
}

#ifndef _WIN32
bool FileSecretStore::save(const std::string& secret) {
  const std::string temp = path_ + ".tmp";
  ::unlink(temp.c_str());
  // Created with the owner's rights only; O_EXCL refuses a file someone placed there first.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    log::warn("[AuthService] Não foi possível guardar a sessão em " + temp);
    return false;
  }
  ::fchmod(fd, 0600);  // whatever the umask left
  size_t written = 0;
  while (written < secret.size()) {
    const ssize_t n = ::write(fd, secret.data() + written, secret.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool ok = written == secret.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
    log::warn("[AuthService] Não foi possível guardar a sessão em " + path_);
    return false;
  }
  return true;
}
#else
bool FileSecretStore::save(const std::string&) {
  // Windows keeps the session with the system's data protection (makeSessionSecretStore); a
  // plain file is never written there.
  return false;
}
#endif

void FileSecretStore::clear() {
  std::remove(path_.c_str());
}

namespace {

#ifdef _WIN32
// The sign-in kept for the user by the system's data protection. Not built yet: the session is
// kept for this run only, and the start-up says so.
class UserProtectedSecretStore final : public SecretStore {
 public:
  std::optional<std::string> load() const override { return std::nullopt; }
  bool save(const std::string&) override {
    log::warn(
        "[AuthService] Sessão lembrada ainda não disponível no Windows; vale até fechar o "
        "jogo");
    return false;
  }
  void clear() override {}
};
#endif

}  // namespace

std::unique_ptr<SecretStore> makeSessionSecretStore(const std::string& userDataFolder) {
#ifdef _WIN32
  (void)userDataFolder;
  return std::make_unique<UserProtectedSecretStore>();
#else
  return std::make_unique<FileSecretStore>(userDataFolder + "session.secret");
#endif
}

}  // namespace tw::net
