/*
 * Shuts the process down in a fixed order: last hook, queue closed, log flushed, then the platform
 * call.
 */
#include "host/app_control.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "common/log.h"
#include "common/task_queue.h"
#include "host/platform/platform.h"

namespace tw::host {

void ProcessAppControl::exit(int code) {
  // The exchange empties the hook before calling it, so when restart() goes on to exit() it does
  // not run twice.
  if (auto last = std::exchange(beforeExit, nullptr)) last();
  mainQueue_.close();
  log::flush();
  platform::quickExit(code);
}

void ProcessAppControl::restart() {
  if (auto last = std::exchange(beforeExit, nullptr)) last();
  mainQueue_.close();
  log::flush();
  const std::string error = platform::restartSelf();
  if (!error.empty()) log::error("[Host] Falha ao reiniciar o programa: " + error);
  // exit() flushes again, which also writes out an error logged just above.
  exit(error.empty() ? 0 : 1);
}

}  // namespace tw::host
