#include "game/net/client/secret_store.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/log.h"

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <dpapi.h>
// clang-format on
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
// The sign-in sealed for this Windows user by the system's data protection: the file holds only
// the sealed bytes, which another user or another machine cannot open.
class UserProtectedSecretStore final : public SecretStore {
 public:
  explicit UserProtectedSecretStore(std::string path) : path_(std::move(path)) {}

  std::optional<std::string> load() const override {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    std::string sealed = text.str();
    if (sealed.empty()) return std::nullopt;
    DATA_BLOB input{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, &kEntropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output)) {
      log::warn("[AuthService] A sessão guardada não pôde ser aberta; entre de novo");
      return std::nullopt;
    }
    std::string secret(reinterpret_cast<const char*>(output.pbData), output.cbData);
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    if (secret.empty()) return std::nullopt;
    return secret;
  }

  bool save(const std::string& secret) override {
    DATA_BLOB input{static_cast<DWORD>(secret.size()),
                    reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
    DATA_BLOB output{};
    if (!CryptProtectData(&input, L"Tidewell Dudu", &kEntropy, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &output)) {
      log::warn("[AuthService] Não foi possível proteger a sessão; vale até fechar o jogo");
      return false;
    }
    const std::string sealed(reinterpret_cast<const char*>(output.pbData), output.cbData);
    LocalFree(output.pbData);
    const std::string temp = path_ + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out.write(sealed.data(), static_cast<std::streamsize>(sealed.size())) || !out.flush()) {
        std::remove(temp.c_str());
        log::warn("[AuthService] Não foi possível guardar a sessão em " + path_);
        return false;
      }
    }
    if (!MoveFileExA(temp.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      std::remove(temp.c_str());
      log::warn("[AuthService] Não foi possível guardar a sessão em " + path_);
      return false;
    }
    return true;
  }

  void clear() override { std::remove(path_.c_str()); }

 private:
  // Ties the sealed bytes to this program: another program of the same user cannot open them
  // by accident with its own data-protection calls.
  static inline char kEntropyBytes[] = "tidewell-dudu-session";
  static inline DATA_BLOB kEntropy{sizeof kEntropyBytes - 1,
                                   reinterpret_cast<BYTE*>(kEntropyBytes)};
  std::string path_;
};
#endif

}  // namespace

std::unique_ptr<SecretStore> makeSessionSecretStore(const std::string& userDataFolder) {
#ifdef _WIN32
  return std::make_unique<UserProtectedSecretStore>(userDataFolder + "session.sealed");
#else
  return std::make_unique<FileSecretStore>(userDataFolder + "session.secret");
#endif
}

}  // namespace tw::net
