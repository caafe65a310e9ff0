/*
 * Connects to the Steam client through function pointers looked up in a library loaded at run
 * time. init() loads the library, starts the API, switches it to manual dispatch and then stores
 * the pipe and interface pointers that the other methods pass back to the library. Those methods
 * check nothing themselves, so a successful init() has to come first. After that, runCallbacks()
 * has to be called regularly to empty the callback queue.
 */
#include "host/steam_native.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "host/platform/platform.h"
#include "host/steam_flat_api.h"

namespace tw::host {
namespace {

namespace flat = steamflat;

// The addresses are null until resolve() fills them, and they are usable only while the library
// they came from stays loaded.
struct FlatApi {
  flat::InitFlatFn initFlat = nullptr;
  flat::ShutdownFn shutdown = nullptr;
  flat::ManualDispatchInitFn manualDispatchInit = nullptr;
  flat::GetHSteamPipeFn getPipe = nullptr;
  flat::RunFrameFn runFrame = nullptr;
  flat::GetNextCallbackFn getNextCallback = nullptr;
  flat::FreeLastCallbackFn freeLastCallback = nullptr;
  flat::GetApiCallResultFn getApiCallResult = nullptr;
  flat::SteamFriendsFn friends = nullptr;
  flat::SteamUserFn user = nullptr;
  flat::SteamUserStatsFn userStats = nullptr;
  flat::GetPersonaNameFn getPersonaName = nullptr;
  flat::SetRichPresenceFn setRichPresence = nullptr;
  flat::ActivateGameOverlayFn activateOverlay = nullptr;
  flat::ActivateGameOverlayInviteDialogFn activateInviteDialog = nullptr;
  flat::GetSteamIdFn getSteamId = nullptr;
  flat::SetAchievementFn setAchievement = nullptr;
  flat::StoreStatsFn storeStats = nullptr;
};

// Looks up every function; the name of the first missing one when the library lacks any.
std::optional<std::string> resolve(const platform::SharedLibrary& library, FlatApi& api) {
  const char* missing = nullptr;
  // Deduces the pointer type from the field it fills, so each field's declared type decides the
  // cast. The lookup goes on after a miss, but only the first missing name is kept.
  const auto get = [&]<class Fn>(Fn& out, const char* name) {
    out = reinterpret_cast<Fn>(library.symbol(name));
    if (!out && !missing) missing = name;
  };
  namespace n = flat::name;
  get(api.initFlat, n::kInitFlat);
  get(api.shutdown, n::kShutdown);
  get(api.manualDispatchInit, n::kManualDispatchInit);
  get(api.getPipe, n::kGetHSteamPipe);
  get(api.runFrame, n::kRunFrame);
  get(api.getNextCallback, n::kGetNextCallback);
  get(api.freeLastCallback, n::kFreeLastCallback);
  get(api.getApiCallResult, n::kGetApiCallResult);
  get(api.friends, n::kSteamFriends);
  get(api.user, n::kSteamUser);
  get(api.userStats, n::kSteamUserStats);
  get(api.getPersonaName, n::kGetPersonaName);
  get(api.setRichPresence, n::kSetRichPresence);
  get(api.activateOverlay, n::kActivateGameOverlay);
  get(api.activateInviteDialog, n::kActivateGameOverlayInviteDialog);
  get(api.getSteamId, n::kGetSteamId);
  get(api.setAchievement, n::kSetAchievement);
  get(api.storeStats, n::kStoreStats);
  if (missing) return std::string(missing);
  return std::nullopt;
}

// Turns the library's result into the kind text carried by SteamInitFailure. A result with no case
// of its own, including a value the enum lacks, counts as a generic failure.
std::string initFailureKind(flat::InitResult result) {
  switch (result) {
    case flat::kInitNoSteamClient:
      return "NoSteamClient";
    case flat::kInitVersionMismatch:
      return "VersionMismatch";
    default:
      return "FailedGeneric";
  }
}

// Owns the loaded library and the connection made through it. It does no locking; SteamState calls
// it with its own mutex held.
class NativeSteamClient final : public SteamClient {
 public:
  explicit NativeSteamClient(std::string path) : path_(std::move(path)) {}
  // Only tests let a client go; the host keeps its connection until the process ends.
  ~NativeSteamClient() override {
    // This body runs before the members are destroyed, so library_ is still loaded when shutdown
    // is called. A client that never connected has nothing to shut down.
    if (connected_) api_.shutdown();
  }

  // Can be called again after a failure: a loaded library is reused and only the Steam start-up is
  // retried, so a Steam client started later can still be found. Once it has succeeded the caller
  // should not repeat it; SteamState guards that with its own flag.
  std::optional<SteamInitFailure> init() override {
    if (auto failure = load()) return failure;
    flat::ErrorMessage message{};
    const flat::InitResult result = api_.initFlat(&message);
    if (result != flat::kInitOk) {
      // Ends the text at index 1023 at the latest, so building a string from it cannot run past
      // the array.
      message[flat::kErrorMessageSize - 1] = '\0';
      return SteamInitFailure{initFailureKind(result), message};
    }
    // Manual dispatch has to be chosen after the API starts and before the first frame is run on
    // the pipe.
    api_.manualDispatchInit();
    pipe_ = api_.getPipe();
    friends_ = api_.friends();
    user_ = api_.user();
    userStats_ = api_.userStats();
    if (!friends_ || !user_ || !userStats_) {
      // The API did start, so it is shut down here. connected_ is still false, which keeps the
      // destructor from shutting it down a second time.
      api_.shutdown();
      return SteamInitFailure{"FailedGeneric", "interfaces da Steam indisponíveis"};
    }
    connected_ = true;
    return std::nullopt;
  }

  std::string personaName() override {
    const char* name = api_.getPersonaName(friends_);
    // Building a std::string from a null pointer is undefined, so a missing name becomes empty
    // text.
    return name ? name : "";
  }
  uint64_t steamId() override { return api_.getSteamId(user_); }
  void setRichPresence(const std::string& key, const std::string& value) override {
    api_.setRichPresence(friends_, key.c_str(), value.c_str());
  }
  bool setAchievement(const std::string& name) override {
    return api_.setAchievement(userStats_, name.c_str());
  }
  void storeStats() override { api_.storeStats(userStats_); }
  void activateOverlay(const std::string& dialog) override {
    api_.activateOverlay(friends_, dialog.c_str());
  }
  void activateInviteDialog(uint64_t lobbyId) override {
    api_.activateInviteDialog(friends_, lobbyId);
  }

  // Nothing is handled: the pass keeps the library's queues drained. Each callback is freed
  // before the next is fetched, and the result of a finished asynchronous call is fetched (and
  // dropped) while its callback is the current one, which releases it inside the library.
  void runCallbacks() override {
    // Collects the pending callbacks into the pipe's queue, which the loop below then empties.
    api_.runFrame(pipe_);
    flat::CallbackMsg message{};
    while (api_.getNextCallback(pipe_, &message)) {
      // The record is read only if the id matches and the data is present and long enough. It
      // takes 16 bytes under either packing (8 + 4 + 4), so a paramSize of 12 is skipped but still
      // freed below. The cast keeps the comparison signed, so a negative size fails too.
      if (message.callback == flat::ApiCallCompleted::kCallbackId && message.param &&
          message.paramSize >= static_cast<int>(sizeof(flat::ApiCallCompleted))) {
        flat::ApiCallCompleted completed;
        // Copied out because param is a plain byte pointer, with no promise of alignment for the
        // record.
        std::memcpy(&completed, message.param, sizeof(completed));
        // The buffer has to hold the size the callback announces, since that same size is passed
        // to the library as the room available.
        callResult_.resize(completed.resultSize);
        bool failed = false;
        api_.getApiCallResult(pipe_, completed.call, callResult_.data(),
                              static_cast<int>(completed.resultSize), completed.resultCallback,
                              &failed);
      }
      api_.freeLastCallback(pipe_);
    }
  }

 private:
  // Loads the library and its functions once; a failure stays the answer for the whole run.
  std::optional<SteamInitFailure> load() {
    // Covers both settled outcomes: with the library loaded, loadFailure_ is empty and the answer
    // is success; otherwise the stored failure is returned. Failures from initFlat are not stored
    // here, which is what lets init() be retried.
    if (library_ || loadFailure_) return loadFailure_;
    platform::SharedLibraryResult loaded = platform::loadSharedLibrary(path_);
    if (!loaded.library) {
      loadFailure_ = SteamInitFailure{
          "NoSteamClient", "biblioteca do cliente Steam não disponível (" + loaded.error + ")"};
      return loadFailure_;
    }
    // On this path the local library object is destroyed on return, so addresses already written
    // to api_ must not be called. The stored failure makes later init() calls stop before reaching
    // them.
    if (auto missing = resolve(*loaded.library, api_)) {
      loadFailure_ =
          SteamInitFailure{"VersionMismatch", "função " + *missing + " ausente em " + path_};
      return loadFailure_;
    }
    // Ownership is taken only after every function was found, so a non-null library_ means api_ is
    // complete.
    library_ = std::move(loaded.library);
    return std::nullopt;
  }

  std::string path_;
  std::unique_ptr<platform::SharedLibrary> library_;
  std::optional<SteamInitFailure> loadFailure_;
  FlatApi api_;
  flat::HSteamPipe pipe_ = 0;
  flat::ISteamFriends* friends_ = nullptr;
  flat::ISteamUser* user_ = nullptr;
  flat::ISteamUserStats* userStats_ = nullptr;
  // Set only when init() has succeeded in full; the destructor relies on it.
  bool connected_ = false;
  std::vector<uint8_t> callResult_;  // reused by every pass
};

}  // namespace

std::unique_ptr<SteamClient> makeNativeSteamClient(std::string libraryPath) {
  // If the default path is empty as well, the Windows loader returns an error, and init() reports
  // it as NoSteamClient.
  if (libraryPath.empty()) libraryPath = platform::steamApiLibraryPath();
  return std::make_unique<NativeSteamClient>(std::move(libraryPath));
}

}  // namespace tw::host
