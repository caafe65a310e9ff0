// Where a kept sign-in (the refresh token) waits between runs of the game: never in the
// key-value store, which holds it in the clear. The file form keeps it in a file only the
// player's own user may read (mode 0600) in the user data folder; on Windows the file holds it
// sealed by the system's data protection for the user.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tw::net {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual std::optional<std::string> load() const = 0;
  // False, logged, when it could not be kept.
  virtual bool save(const std::string& secret) = 0;
  virtual void clear() = 0;
};

// A file readable and writable by its owner only; written whole through a temporary file.
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> load() const override;
  bool save(const std::string& secret) override;
  void clear() override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Kept in memory only: the session ends with the program.
class MemorySecretStore final : public SecretStore {
 public:
  std::optional<std::string> load() const override { return secret_; }
  bool save(const std::string& secret) override {
    secret_ = secret;
    return true;
  }
  void clear() override { secret_.reset(); }

 private:
  std::optional<std::string> secret_;
};

// The platform's store for the sign-in kept in `userDataFolder` (ending with a separator).
std::unique_ptr<SecretStore> makeSessionSecretStore(const std::string& userDataFolder);

}  // namespace tw::net
