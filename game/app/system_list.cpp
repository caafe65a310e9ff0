/*
 * Keeps the game's systems in registration order and passes frame updates, messages, key events
 * and city exits on to them. add() fills both the list and a table from message type to list
 * position, which dispatch() uses to find the one owner. The handlers run through guarded(), so an
 * exception in one is logged and the systems after it still get their turn.
 */
#include "game/app/system_list.h"

#include <algorithm>

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/log.h"

namespace tw::game {

namespace {
constexpr std::string_view kTrainPrefix = "train_";
constexpr std::string_view kTrainOwner = "train_sync";
}  // namespace

void SystemList::add(GameSystem& system, FramePhase phase, std::string failureText) {
  const std::vector<std::string> types = system.messageTypes();
  // All types are checked before the first is stored, so a refused system leaves nothing behind in
  // the table.
  for (const std::string& type : types) {
    if (owners_.contains(type)) {
      throw std::logic_error("two systems own the message type \"" + type + "\"");
    }
  }
  // The current size is the position the new entry is about to get: with four systems listed, the
  // fifth gets 4. Positions stay valid when the vector grows, and entries are never removed.
  for (const std::string& type : types) owners_.emplace(type, entries_.size());
  entries_.push_back({&system, phase, std::move(failureText)});
}

template <class Step>
void SystemList::guarded(const Entry& entry, Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    // The caller goes on as if the step had returned, so any result it sets must have a default
    // beforehand.
    log::error(entry.failureText + " " + e.what());
  } catch (...) {
    log::error(entry.failureText + " erro desconhecido");
  }
}

void SystemList::update(FramePhase phase, const FrameStep& step) {
  for (const Entry& entry : entries_) {
    if (entry.phase == phase) guarded(entry, [&] { entry.system->update(step); });
  }
}

bool SystemList::dispatch(const nlohmann::json& message) {
  if (!message.is_object()) return false;
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return false;
  const std::string& name = type->get_ref<const std::string&>();
  auto owner = owners_.find(name);
  // The train's many message kinds all go to the train system, listed or not.
  if (owner == owners_.end() && name.starts_with(kTrainPrefix)) owner = owners_.find(kTrainOwner);
  if (owner == owners_.end()) return false;
  const Entry& entry = entries_[owner->second];
  guarded(entry, [&] { entry.system->onMessage(message); });
  // True means an owner was found, even if its handler threw.
  return true;
}

bool SystemList::input(const InputEvent& event, bool keyboardFree, bool panelKeysFree) {
  if (event.kind == InputEvent::Kind::KeyUp) {
    // Key-ups ignore both flags and the systems' answers, so a key released while the UI holds the
    // keyboard does not stay pressed for a system that saw it go down.
    for (const Entry& entry : entries_) guarded(entry, [&] { entry.system->onInput(event); });
    return false;
  }
  if (!keyboardFree && !panelKeysFree) return false;
  for (const Entry& entry : entries_) {
    if (!keyboardFree && !entry.system->isPanelOpen()) continue;
    // Stays false if the handler throws, and the key is then offered to the next system.
    bool taken = false;
    guarded(entry, [&] { taken = entry.system->onInput(event); });
    if (taken) return true;
  }
  return false;
}

bool SystemList::anyPanelOpen() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const Entry& e) { return e.system->isPanelOpen(); });
}

bool SystemList::closePanel() {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (!it->system->isPanelOpen()) continue;
    guarded(*it, [&] { it->system->closePanel(); });
    // One panel per call, and true even if closing it threw.
    return true;
  }
  return false;
}

void SystemList::leaveCity() {
  for (const Entry& entry : entries_) guarded(entry, [&] { entry.system->onLeaveCity(); });
}

}  // namespace tw::game
