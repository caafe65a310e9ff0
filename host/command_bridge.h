// The host command bridge: a registry of named commands with argument tables, run on the thread
// each command asks for. UI-thread commands are queued to the main thread (never run inline, even
// when invoked there) and run one at a time in arrival order; async commands run on the worker
// pool and hand slow native work on to the blocking pool. Every completion is delivered on the main
// thread through the MainThreadQueue; once delivery has ended (the program is ending) none is.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/host_bridge.h"
#include "host/command_args.h"

namespace tw {
class MainThreadQueue;
class ThreadPool;
}  // namespace tw

namespace tw::host {

enum class RunsOn { UiThread, AsyncWorker };

// What a command body may do besides computing its result.
class CommandContext {
 public:
  virtual ~CommandContext() = default;
  // Ends delivery of completions for good: the program is ending (exit, restart, window closed).
  virtual void endDelivery() = 0;
};

// The rest of a command, handed to another thread; what `work` returns is the command's result.
// The thread that ran the body is free at once: a slow native call on the blocking pool never
// holds a worker.
struct Continuation {
  enum class Where { UiThread, BlockingPool, OwnPool };
  Where where;
  std::function<CommandResult()> work;
  ThreadPool* pool = nullptr;  // OwnPool: the service's own threads
};

using CommandOutcome = std::variant<CommandResult, Continuation>;

inline CommandOutcome onBlockingPool(std::function<CommandResult()> work) {
  return Continuation{Continuation::Where::BlockingPool, std::move(work)};
}
inline CommandOutcome onUiThread(std::function<CommandResult()> work) {
  return Continuation{Continuation::Where::UiThread, std::move(work)};
}
// On threads a service keeps for its own calls. A pool of one thread runs the rest of UI-thread
// commands in the order the commands were called, without holding the UI thread.
inline CommandOutcome onPool(ThreadPool& pool, std::function<CommandResult()> work) {
  return Continuation{Continuation::Where::OwnPool, std::move(work), &pool};
}

using CommandBody = std::function<CommandOutcome(const nlohmann::json& args, CommandContext& ctx)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  RunsOn runsOn = RunsOn::UiThread;
  CommandBody body;
};

class CommandBridge final : public HostBridge {
 public:
  // The pools and the queue must outlive the bridge and every command still running.
  CommandBridge(MainThreadQueue& mainQueue, ThreadPool& workers, ThreadPool& blocking);

  void add(CommandSpec spec);
  bool has(std::string_view name) const;
  void invoke(std::string_view name, const nlohmann::json& args, CommandCallback done) override;

 private:
  class Context;
  void deliver(CommandCallback done, CommandResult result);
  void run(const CommandSpec& spec, const nlohmann::json& args, CommandCallback done);
  void finish(const std::string& name, CommandOutcome outcome, CommandCallback done);

  MainThreadQueue& mainQueue_;
  ThreadPool& workers_;
  ThreadPool& blocking_;
  std::map<std::string, CommandSpec, std::less<>> commands_;
};

}  // namespace tw::host
