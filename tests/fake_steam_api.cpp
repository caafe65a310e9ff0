// The fake Steam client library (see fake_steam_api.h). Built twice for the tests: as the whole
// interface, and with TW_FAKE_STEAM_WITHOUT_STORE_STATS as a library that lacks one function the
// host calls. The Windows build makes a steam_api64.dll of it for the Wine check of the loader.
#include "tests/fake_steam_api.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace flat = tw::host::steamflat;

namespace tw::test::fake_steam {
namespace {

// Must differ from 0, which SteamAPI_GetHSteamPipe returns before initialisation.
constexpr flat::HSteamPipe kPipe = 7;

// Stands behind the opaque Steam interface pointers. The address is what identifies it;
// isInterface() compares pointers and never looks inside.
struct Interface {
  int tag;
};
Interface friendsObject{1};
Interface userObject{2};
Interface userStatsObject{3};

struct PendingCallback {
  int id;
  std::vector<uint8_t> payload;
};

// Two locks with separate duties: `mutex` guards the script, record and callback queue,
// `gateMutex` guards the two flags of a blocked initialisation. No function holds both at once, so
// there is no lock order to keep.
struct State {
  std::mutex mutex;
  Script script;
  Record record;
  size_t initAttempts = 0;
  bool initialised = false;
  bool manualDispatch = false;
  std::deque<PendingCallback> queue;
  // Keeps the payload alive while the host reads it through the pointer it was handed.
  std::optional<PendingCallback> current;  // fetched, not freed yet

  std::mutex gateMutex;
  std::condition_variable gate;
  bool released = false;
  bool waiting = false;
};

State& state() {
  static State s;
  return s;
}

// Atomics outside State, because overlap has to be noticed before a call waits for the state lock;
// behind that lock calls would always look orderly.
std::atomic<int> inside{0};
std::atomic<int> overlaps{0};

// Every exported call of the library holds one of these while it runs.
class Entry {
 public:
  // fetch_add returns the count before this call: the first thread in sees 0, a second one meeting
  // it sees 1 and adds an overlap.
  Entry() {
    if (inside.fetch_add(1) != 0) ++overlaps;
    // Long enough that two threads calling without taking turns meet inside.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ~Entry() { inside.fetch_sub(1); }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
};

// Counts a call made before an initialisation succeeded. Call with the state's lock held.
bool initialised(State& s) {
  if (!s.initialised) ++s.record.callsBeforeInit;
  return s.initialised;
}

// Call with the state's lock held. Any other value is counted as a wrong handle, including the 0
// handed out before initialisation.
bool isPipe(State& s, flat::HSteamPipe pipe) {
  if (pipe != kPipe) ++s.record.wrongHandles;
  return pipe == kPipe;
}

// Call with the state's lock held. A null pointer or another interface's object counts as a wrong
// handle.
bool isInterface(State& s, const void* self, const Interface& expected) {
  if (self != &expected) ++s.record.wrongHandles;
  return self == &expected;
}

// With TW_FAKE_STEAM_TRACE set, the calls a person would see in Steam are written to standard
// error (for trying the real client with the fake library beside it).
void trace(const std::string& text) {
  if (std::getenv("TW_FAKE_STEAM_TRACE")) std::fprintf(stderr, "[fake steam] %s\n", text.c_str());
}

// An unset variable reads as an empty string, since a std::string cannot be built from null.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

// Prepares the library for the next test. `inside` is left out because live Entry objects bring it
// back to zero themselves. A callback still fetched is destroyed here, so its payload pointer must
// no longer be in use.
void reset(Script script) {
  State& s = state();
  {
    std::lock_guard lock(s.gateMutex);
    s.released = false;
    s.waiting = false;
  }
  std::lock_guard lock(s.mutex);
  s.script = std::move(script);
  s.record = {};
  s.initAttempts = 0;
  s.initialised = false;
  s.manualDispatch = false;
  s.queue.clear();
  s.current.reset();
  overlaps = 0;
}

// Returns a copy, so the caller may read it while other threads go on calling. The overlap count
// lives in its own atomic and is filled in here.
Record record() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Record copy = s.record;
  copy.overlaps = overlaps;
  return copy;
}

// Works before initialisation too; the callback then waits until the host may fetch it, first in,
// first out.
void queueCallback(int callbackId, std::vector<uint8_t> payload) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.queue.push_back({callbackId, std::move(payload)});
}

// Queues the notice that an asynchronous call has finished, as the raw bytes of the struct.
// SteamAPI_ManualDispatch_GetAPICallResult later checks the host's request against these same
// values.
void queueCallCompleted(uint64_t call, int resultCallback, uint32_t resultSize) {
  flat::ApiCallCompleted completed{call, resultCallback, resultSize};
  std::vector<uint8_t> payload(sizeof(completed));
  std::memcpy(payload.data(), &completed, sizeof(completed));
  queueCallback(flat::ApiCallCompleted::kCallbackId, std::move(payload));
}

// Leaves out a callback that was fetched but not freed yet.
size_t pendingCallbacks() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.queue.size();
}

// The flag is set under the gate lock so that a thread about to wait cannot miss the wake-up. It
// stays set until reset(), so later blocking initialisations pass straight through.
void releaseInit() {
  State& s = state();
  std::lock_guard lock(s.gateMutex);
  s.released = true;
  s.gate.notify_all();
}

// Lets a test make sure that the initialisation has really reached the gate before it acts.
bool initWaiting() {
  State& s = state();
  std::lock_guard lock(s.gateMutex);
  return s.waiting;
}

}  // namespace tw::test::fake_steam

using namespace tw::test::fake_steam;

#ifdef _WIN32
// C linkage keeps the names unmangled, so a loader can look them up by their plain names.
#define TW_FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define TW_FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TW_FAKE_EXPORT flat::InitResult SteamAPI_InitFlat(flat::ErrorMessage* message) {
  Entry entry;
  State& s = state();
  bool blocks = false;
  {
    // The flag is copied and the lock released before waiting; otherwise record() and the other
    // exports would hang as long as the gate is shut.
    std::lock_guard lock(s.mutex);
    blocks = s.script.initBlocks;
  }
  if (blocks) {
    std::unique_lock gateLock(s.gateMutex);
    s.waiting = true;
    // Gives up after five seconds and carries on as if released, so a forgotten releaseInit()
    // cannot hang the run. The Entry is still held here, so any other export called meanwhile
    // counts as an overlap.
    s.gate.wait_for(gateLock, std::chrono::seconds(5), [&s] { return s.released; });
    s.waiting = false;
  }
  std::lock_guard lock(s.mutex);
  ++s.record.initCalls;
  // Taken at the moment of the call, so a test can tell whether the variables were set beforehand.
  s.record.steamAppIdAtInit = environment("SteamAppId");
  s.record.steamGameIdAtInit = environment("SteamGameId");
  const auto& results = s.script.initResults;
  // Attempts walk through the scripted results and then stay on the last: with two results,
  // attempts 0, 1 and 2 use indexes 0, 1 and 1. An empty script means success.
  const flat::InitResult result =
      results.empty() ? flat::kInitOk : results[std::min(s.initAttempts, results.size() - 1)];
  ++s.initAttempts;
  if (result == flat::kInitOk) {
    s.initialised = true;
  } else {
    std::strncpy(*message, s.script.initMessage.c_str(), flat::kErrorMessageSize - 1);
  }
  return result;
}

// Also ends manual dispatch, so after a new initialisation SteamAPI_ManualDispatch_Init has to be
// called again. Queued callbacks stay.
TW_FAKE_EXPORT void SteamAPI_Shutdown() {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  ++s.record.shutdowns;
  s.initialised = false;
  s.manualDispatch = false;
}

TW_FAKE_EXPORT void SteamAPI_ManualDispatch_Init() {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (initialised(s)) s.manualDispatch = true;
}

TW_FAKE_EXPORT flat::HSteamPipe SteamAPI_GetHSteamPipe() {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  return initialised(s) ? kPipe : 0;
}

// Moves no callbacks, as the tests fill the queue directly; it just counts frames. A frame run
// before manual dispatch was switched on is noted and still counted.
TW_FAKE_EXPORT void SteamAPI_ManualDispatch_RunFrame(flat::HSteamPipe pipe) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Initialisation is checked first, so a call made too early is not also booked as a wrong
  // handle.
  if (!initialised(s) || !isPipe(s, pipe)) return;
  if (!s.manualDispatch) ++s.record.dispatchBeforeManualInit;
  ++s.record.runFrames;
}

TW_FAKE_EXPORT bool SteamAPI_ManualDispatch_GetNextCallback(flat::HSteamPipe pipe,
                                                            flat::CallbackMsg* message) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isPipe(s, pipe)) return false;
  if (!s.manualDispatch) ++s.record.dispatchBeforeManualInit;
  // One callback at a time: the next is withheld, even if queued, until the last one is freed.
  if (s.current) {
    ++s.record.fetchesBeforeFree;
    return false;
  }
  if (s.queue.empty()) return false;
  s.current = std::move(s.queue.front());
  s.queue.pop_front();
  ++s.record.callbacksFetched;
  message->user = 1;
  message->callback = s.current->id;
  // Points into s.current, so it holds until SteamAPI_ManualDispatch_FreeLastCallback or reset().
  message->param = s.current->payload.data();
  message->paramSize = static_cast<int>(s.current->payload.size());
  return true;
}

TW_FAKE_EXPORT void SteamAPI_ManualDispatch_FreeLastCallback(flat::HSteamPipe pipe) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isPipe(s, pipe)) return;
  if (!s.current) {
    ++s.record.freesWithoutFetch;
    return;
  }
  s.current.reset();
  ++s.record.callbacksFreed;
}

// Succeeds only between fetching a completion notice and freeing it, because the request is
// matched against the current callback.
TW_FAKE_EXPORT bool SteamAPI_ManualDispatch_GetAPICallResult(flat::HSteamPipe pipe,
                                                             flat::SteamApiCall call, void* result,
                                                             int resultSize, int resultCallback,
                                                             bool* failed) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isPipe(s, pipe)) return false;
  flat::ApiCallCompleted completed{};
  // The size is checked before the bytes are copied into the struct, as a test may queue any
  // payload under this id.
  const bool current = s.current && s.current->id == flat::ApiCallCompleted::kCallbackId &&
                       s.current->payload.size() == sizeof(completed);
  if (current) std::memcpy(&completed, s.current->payload.data(), sizeof(completed));
  // Call, callback id and size must all match: after queueCallCompleted(42, 500, 16), asking for
  // call 42 with callback 500 and 8 bytes is refused and counted.
  if (!current || completed.call != call || completed.resultCallback != resultCallback ||
      resultSize != static_cast<int>(completed.resultSize) || (resultSize > 0 && !result)) {
    ++s.record.badCallResultFetches;
    return false;
  }
  // A fixed fill, not a scripted result: it shows that exactly resultSize bytes were written.
  std::memset(result, 0xAB, static_cast<size_t>(resultSize));
  *failed = false;
  s.record.callResultsFetched.push_back(call);
  return true;
}

TW_FAKE_EXPORT flat::ISteamFriends* SteamAPI_SteamFriends_v018() {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  // nullInterfaces makes the three accessors return null even after a successful initialisation.
  if (!initialised(s) || s.script.nullInterfaces) return nullptr;
  return reinterpret_cast<flat::ISteamFriends*>(&friendsObject);
}

TW_FAKE_EXPORT flat::ISteamUser* SteamAPI_SteamUser_v023() {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || s.script.nullInterfaces) return nullptr;
  return reinterpret_cast<flat::ISteamUser*>(&userObject);
}

TW_FAKE_EXPORT flat::ISteamUserStats* SteamAPI_SteamUserStats_v013() {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || s.script.nullInterfaces) return nullptr;
  return reinterpret_cast<flat::ISteamUserStats*>(&userStatsObject);
}

TW_FAKE_EXPORT const char* SteamAPI_ISteamFriends_GetPersonaName(flat::ISteamFriends* self) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isInterface(s, self, friendsObject)) return "";
  // Points into the script's own string, so it is valid until reset() puts in another script.
  return s.script.personaName.c_str();
}

TW_FAKE_EXPORT bool SteamAPI_ISteamFriends_SetRichPresence(flat::ISteamFriends* self,
                                                           const char* key, const char* value) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isInterface(s, self, friendsObject)) return false;
  // Repeated keys are appended, not replaced, so the record shows every update in order.
  s.record.richPresence.emplace_back(key, value);
  trace(std::string("rich presence ") + key + " = " + value);
  return true;
}

TW_FAKE_EXPORT void SteamAPI_ISteamFriends_ActivateGameOverlay(flat::ISteamFriends* self,
                                                               const char* dialog) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isInterface(s, self, friendsObject)) return;
  s.record.overlays.emplace_back(dialog);
  trace(std::string("overlay ") + dialog);
}

TW_FAKE_EXPORT void SteamAPI_ISteamFriends_ActivateGameOverlayInviteDialog(
    flat::ISteamFriends* self, uint64_t lobbyId) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isInterface(s, self, friendsObject)) return;
  s.record.inviteLobbies.push_back(lobbyId);
}

TW_FAKE_EXPORT uint64_t SteamAPI_ISteamUser_GetSteamID(flat::ISteamUser* self) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isInterface(s, self, userObject)) return 0;
  return s.script.steamId;
}

TW_FAKE_EXPORT bool SteamAPI_ISteamUserStats_SetAchievement(flat::ISteamUserStats* self,
                                                            const char* name) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isInterface(s, self, userStatsObject)) return false;
  // A name the script does not list is refused and leaves no record; a listed one is recorded
  // again on each call.
  if (!s.script.achievements.contains(name)) return false;
  s.record.achievementsSet.emplace_back(name);
  return true;
}

#ifndef TW_FAKE_STEAM_WITHOUT_STORE_STATS
// Counted apart from SetAchievement, so a test can check that the host stores after setting.
TW_FAKE_EXPORT bool SteamAPI_ISteamUserStats_StoreStats(flat::ISteamUserStats* self) {
  Entry entry;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!initialised(s) || !isInterface(s, self, userStatsObject)) return false;
  ++s.record.storeStatsCalls;
  return true;
}
#endif
