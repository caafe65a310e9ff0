#include "common/log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace tw::log {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
Sink& currentSink() {
  static Sink s;
  return s;
}
}  // namespace

void write(Level level, std::string_view text) {
  std::lock_guard lock(sinkMutex());
  if (auto& sink = currentSink()) {
    sink(level, text);
    return;
  }
  FILE* out = level == Level::Info ? stdout : stderr;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
  // Each line reaches a redirected file at once: a server's log read while it runs, or a client
  // stopped by a signal, loses nothing.
  std::fflush(out);
}

Sink setSink(Sink sink) {
  std::lock_guard lock(sinkMutex());
  return std::exchange(currentSink(), std::move(sink));
}

void flush() {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace tw::log
