/*
 * Carries a named command from lookup to its completion callback. invoke checks the name and
 * arguments, run queues the body on the main thread or the workers, and finish either delivers the
 * result or passes the continuation to another thread. Results and rejections alike end in
 * deliver, which posts the callback to the main queue. Queued tasks refer to the bridge and its
 * registry, so both must outlive them.
 */
#include "host/command_bridge.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "common/log.h"
#include "common/task_queue.h"
#include "common/thread_pool.h"

namespace tw::host {
namespace {

// Work that throws rejects with the exception's text instead of taking its thread down.
template <class Fn>
auto guarded(const std::string& name, Fn&& fn) -> decltype(fn()) {
  // fn may return a CommandResult or a CommandOutcome; the rejection converts to either. An
  // exception "boom" in command "broken" gives "broken: boom".
  try {
    return fn();
  } catch (const std::exception& e) {
    return CommandResult::reject(name + ": " + e.what());
  }
}

}  // namespace

class CommandBridge::Context final : public CommandContext {
 public:
  explicit Context(MainThreadQueue& mainQueue) : mainQueue_(mainQueue) {}
  // Delivery goes through this queue alone, so closing it stops the completions of all commands,
  // the current one included.
  void endDelivery() override { mainQueue_.close(); }

 private:
  MainThreadQueue& mainQueue_;
};

CommandBridge::CommandBridge(MainThreadQueue& mainQueue, ThreadPool& workers, ThreadPool& blocking)
    : mainQueue_(mainQueue), workers_(workers), blocking_(blocking) {}

void CommandBridge::add(CommandSpec spec) {
  // The key is copied out first because the spec itself is moved in the next call. Adding a name
  // again replaces the earlier command.
  std::string name = spec.name;
  commands_.insert_or_assign(std::move(name), std::move(spec));
}

bool CommandBridge::has(std::string_view name) const {
  return commands_.find(name) != commands_.end();
}

void CommandBridge::invoke(std::string_view name, const nlohmann::json& args,
                           CommandCallback done) {
  auto it = commands_.find(name);
  if (it == commands_.end()) {
    deliver(std::move(done), CommandResult::reject("Comando desconhecido: " + std::string(name)));
    return;
  }
  const CommandSpec& spec = it->second;
  if (auto error = validateArgs(spec.name, spec.args, args)) {
    deliver(std::move(done), CommandResult::reject(*error));
    return;
  }
  run(spec, args, std::move(done));
}

void CommandBridge::deliver(CommandCallback done, CommandResult result) {
  mainQueue_.post([done = std::move(done), result = std::move(result)] {
    // A caller that doesn't need the result may pass an empty callback.
    if (done) done(result);
  });
}

void CommandBridge::run(const CommandSpec& spec, const nlohmann::json& args, CommandCallback done) {
  // args and done are copied because the caller's may be gone when the task runs. spec is held by
  // reference into the map, so its entry must not be replaced while a call is pending.
  auto task = [this, &spec, args, done]() mutable {
    Context ctx(mainQueue_);
    CommandOutcome outcome =
        guarded(spec.name, [&]() -> CommandOutcome { return spec.body(args, ctx); });
    finish(spec.name, std::move(outcome), std::move(done));
  };
  const bool started = spec.runsOn == RunsOn::UiThread ? mainQueue_.post(std::move(task))
                                                       : workers_.submit(std::move(task));
  // A refused task is dropped whole: done is never called, and this warning is the only trace.
  if (!started) log::warn("[HostBridge] " + spec.name + " descartado: o programa está encerrando");
}

void CommandBridge::finish(const std::string& name, CommandOutcome outcome, CommandCallback done) {
  if (auto* result = std::get_if<CommandResult>(&outcome)) {
    deliver(std::move(done), std::move(*result));
    return;
  }
  auto& next = std::get<Continuation>(outcome);
  // Guarded again because the work runs after the guard in run() has returned.
  auto task = [this, name, work = std::move(next.work), done = std::move(done)]() mutable {
    deliver(std::move(done), guarded(name, work));
  };
  switch (next.where) {
    case Continuation::Where::UiThread:
      mainQueue_.post(std::move(task));
      break;
    case Continuation::Where::BlockingPool:
      blocking_.submit(std::move(task));
      break;
    case Continuation::Where::OwnPool:
      // pool must be set for OwnPool; onPool fills it in.
      next.pool->submit(std::move(task));
      break;
  }
}

}  // namespace tw::host
