// Status lines with bracketed tags ("[GameApp] ..."). Info goes to standard output, warnings and
// errors to standard error. Thread-safe; tests can capture lines with a sink.
#pragma once

#include <functional>
#include <string_view>

namespace tw::log {

enum class Level { Info, Warn, Error };

using Sink = std::function<void(Level, std::string_view)>;

void write(Level level, std::string_view text);
inline void info(std::string_view text) {
  write(Level::Info, text);
}
inline void warn(std::string_view text) {
  write(Level::Warn, text);
}
inline void error(std::string_view text) {
  write(Level::Error, text);
}

// Replaces the output (nullptr restores stdout/stderr). Returns the previous sink.
Sink setSink(Sink sink);

// Flushes stdout and stderr; called before the process ends without unwinding.
void flush();

}  // namespace tw::log
