// A private D-Bus session bus and music players on it, for the Linux media controller's tests.
// SessionBus starts `dbus-daemon --session` (check available() and skip without it) and stops it
// at the end. FakeMprisPlayer owns a bus name (org.mpris.MediaPlayer2.<name>) and exports
// org.mpris.MediaPlayer2.Player: PlaybackStatus, Metadata (title, artists and a length the
// controller must skip), a writable Volume, and the methods PlayPause, Next, Previous and Stop,
// which it records. It serves the bus on a thread of its own.
#pragma once

#include <signal.h>
#include <stdio.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tw::test {

// Owns the daemon through its process id alone, hence no copies: two owners would both signal it.
// A failed start does not throw; it leaves the address empty or the id at 0.
class SessionBus {
 public:
  SessionBus() {
    if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) return;
    // With --fork the daemon moves to the background, so the pipe closes and pclose() returns
    // while the bus lives on. The address is read as the first line and the process id as the
    // second.
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out) return;
    char line[512];
    if (std::fgets(line, sizeof(line), out)) address_ = trimmed(line);
    if (std::fgets(line, sizeof(line), out)) pid_ = std::atoi(line);
    ::pclose(out);
  }
  ~SessionBus() {
    // The guard matters: kill() with process id 0 would signal the test's own process group.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool available() const { return !address_.empty() && pid_ > 0; }
  const std::string& address() const { return address_; }

 private:
  // fgets() keeps the line ending, which must not become part of the bus address.
  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  std::string address_;
  int pid_ = 0;
};

// The connection is used by the constructor until the thread starts, then by that thread, and by
// the destructor after the join, so it needs no lock. state_ is shared between the test and the
// thread and is guarded by mutex_.
class FakeMprisPlayer {
 public:
  // An empty title or artist list means that the entry is left out of Metadata altogether. `calls`
  // holds the D-Bus method names in order of arrival.
  struct State {
    std::string status = "Playing";
    std::string title;
    std::vector<std::string> artists;
    double volume = 0.5;
    std::vector<std::string> calls;
  };

  FakeMprisPlayer(const std::string& busAddress, const std::string& name, std::string status,
                  std::string title = {}, std::vector<std::string> artists = {}) {
    state_.status = std::move(status);
    state_.title = std::move(title);
    state_.artists = std::move(artists);
    // The order counts: address and client mode are set before the start, and the object is
    // exported before the name is requested, so whoever sees the name finds the player behind it.
    // The first failing step skips the rest.
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, busAddress.c_str()) < 0 ||
        sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0 ||
        sd_bus_add_object_vtable(bus_, &slot_, "/org/mpris/MediaPlayer2",
                                 "org.mpris.MediaPlayer2.Player", kVtable, this) < 0 ||
        sd_bus_request_name(bus_, ("org.mpris.MediaPlayer2." + name).c_str(), 0) < 0) {
      sd_bus_flush_close_unref(bus_);
      throw std::runtime_error("fake player " + name + " could not join the bus");
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        // A positive result means that something was handled and more may be waiting, so it is
        // called again before sleeping. The wait is capped at 20'000 microseconds, 20 ms, which
        // bounds how long stop_ goes unnoticed.
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 20'000);
      }
    });
  }
  // The thread is joined before the slot and bus are released, because its callbacks use both the
  // bus and this object.
  ~FakeMprisPlayer() {
    stop_ = true;
    thread_.join();
    sd_bus_slot_unref(slot_);
    sd_bus_flush_close_unref(bus_);
  }
  FakeMprisPlayer(const FakeMprisPlayer&) = delete;
  FakeMprisPlayer& operator=(const FakeMprisPlayer&) = delete;

  State state() const {
    std::lock_guard lock(mutex_);
    return state_;
  }
  // Sends no change signal; a client learns the new status when it next reads PlaybackStatus.
  void setStatus(std::string status) {
    std::lock_guard lock(mutex_);
    state_.status = std::move(status);
  }

 private:
  // userdata is the `this` pointer given to sd_bus_add_object_vtable().
  static FakeMprisPlayer& self(void* userdata) { return *static_cast<FakeMprisPlayer*>(userdata); }

  // Serves all four methods, told apart by the message's member name. It records the call and
  // leaves the status alone, so PlayPause does not turn "Playing" into "Paused". The lock is
  // dropped before the reply is sent.
  static int method(sd_bus_message* m, void* userdata, sd_bus_error*) {
    {
      std::lock_guard lock(self(userdata).mutex_);
      self(userdata).state_.calls.emplace_back(sd_bus_message_get_member(m));
    }
    return sd_bus_reply_method_return(m, "");
  }
  static int status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                    void* userdata, sd_bus_error*) {
    std::lock_guard lock(self(userdata).mutex_);
    return sd_bus_message_append(reply, "s", self(userdata).state_.status.c_str());
  }
  // Builds the a{sv} dictionary under the lock, so title and artists come from one moment. `r`
  // carries the first error past the remaining steps. With no title and no artists the reply holds
  // just the length.
  static int metadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                      void* userdata, sd_bus_error*) {
    std::lock_guard lock(self(userdata).mutex_);
    const State& s = self(userdata).state_;
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r < 0) return r;
    // A field the controller does not read comes first, so it must skip it.
    r = sd_bus_message_append(reply, "{sv}", "mpris:length", "x", int64_t{215'000'000});
    if (r >= 0 && !s.title.empty()) {
      r = sd_bus_message_append(reply, "{sv}", "xesam:title", "s", s.title.c_str());
    }
    if (r >= 0 && !s.artists.empty()) {
      // The number of artists is known only at run time, so the entry is opened by hand:
      // dictionary entry, then variant, then string array. The three closes below undo them from
      // the inside out.
      r = sd_bus_message_open_container(reply, 'e', "sv");
      if (r >= 0) r = sd_bus_message_append(reply, "s", "xesam:artist");
      if (r >= 0) r = sd_bus_message_open_container(reply, 'v', "as");
      if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "s");
      for (const std::string& a : s.artists) {
        if (r >= 0) r = sd_bus_message_append(reply, "s", a.c_str());
      }
      if (r >= 0) r = sd_bus_message_close_container(reply);
      if (r >= 0) r = sd_bus_message_close_container(reply);
      if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r < 0) return r;
    return sd_bus_message_close_container(reply);
  }
  static int getVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                       void* userdata, sd_bus_error*) {
    std::lock_guard lock(self(userdata).mutex_);
    return sd_bus_message_append(reply, "d", self(userdata).state_.volume);
  }
  // Stores the value exactly as received, without clamping, so a test sees what the controller
  // really wrote. A message that cannot be read leaves the old volume in place.
  static int setVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
                       void* userdata, sd_bus_error*) {
    double volume = 0;
    const int r = sd_bus_message_read(value, "d", &volume);
    if (r < 0) return r;
    std::lock_guard lock(self(userdata).mutex_);
    self(userdata).state_.volume = volume;
    return 1;
  }

  // sd-bus keeps using this table after registration, so it has static storage. Volume is the one
  // property with a setter.
  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("PlayPause", "", "", method, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Next", "", "", method, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Previous", "", "", method, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Stop", "", "", method, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("PlaybackStatus", "s", status, 0, 0),
      SD_BUS_PROPERTY("Metadata", "a{sv}", metadata, 0, 0),
      SD_BUS_WRITABLE_PROPERTY("Volume", "d", getVolume, setVolume, 0, 0),
      SD_BUS_VTABLE_END};

  mutable std::mutex mutex_;
  State state_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

}  // namespace tw::test
