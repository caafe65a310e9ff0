// Installing an update: download the installer, verify its signature, hand it to the update
// runner and end the program. Where that cannot run, the absent updater refuses with a text and
// the launcher falls back to opening the download address for the player.
#pragma once

#include <string>

namespace tw::host {

class Updater {
 public:
  virtual ~Updater() = default;
  // Blocking. On success the program ends and this never returns; otherwise the error text.
  virtual std::string downloadAndInstall(const std::string& url) = 0;
};

class AbsentUpdater final : public Updater {
 public:
  std::string downloadAndInstall(const std::string&) override {
    return "Atualização automática indisponível nesta plataforma.";
  }
};

}  // namespace tw::host
