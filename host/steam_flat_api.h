// The part of the Steam client library's flat C interface that the host calls, declared by hand:
// the exported names, their signatures and the few records that cross the boundary. The library
// is loaded at run time (see steam_native.cpp); nothing here links against it.
#pragma once

#include <cstdint>

namespace tw::host::steamflat {

using HSteamPipe = int32_t;
using HSteamUser = int32_t;
using SteamApiCall = uint64_t;

// SteamAPI_InitFlat's answer.
enum InitResult : int {
  kInitOk = 0,
  kInitFailedGeneric = 1,  // anything else, the message says what
  kInitNoSteamClient = 2,  // the Steam client is not running
  kInitVersionMismatch = 3,
};

// The library writes a NUL-terminated message of at most this many bytes on failure.
inline constexpr int kErrorMessageSize = 1024;
using ErrorMessage = char[kErrorMessageSize];

// The library's callback records are packed to 8 bytes on Windows and to 4 elsewhere.
#ifdef _WIN32
#pragma pack(push, 8)
#else
#pragma pack(push, 4)
#endif

// One pending callback of manual dispatch; `param` stays valid until the callback is freed.
struct CallbackMsg {
  HSteamUser user;
  int callback;  // the callback's id
  uint8_t* param;
  int paramSize;
};

// The callback that says an asynchronous call has finished; its result is fetched with
// SteamAPI_ManualDispatch_GetAPICallResult while this callback is the current one.
struct ApiCallCompleted {
  static constexpr int kCallbackId = 703;
  SteamApiCall call;
  int resultCallback;  // the id of the result's record
  uint32_t resultSize;
};

#pragma pack(pop)

// Opaque interface pointers.
struct ISteamFriends;
struct ISteamUser;
struct ISteamUserStats;

using InitFlatFn = InitResult (*)(ErrorMessage* message);
using ShutdownFn = void (*)();
using ManualDispatchInitFn = void (*)();
using GetHSteamPipeFn = HSteamPipe (*)();
using RunFrameFn = void (*)(HSteamPipe pipe);
using GetNextCallbackFn = bool (*)(HSteamPipe pipe, CallbackMsg* message);
using FreeLastCallbackFn = void (*)(HSteamPipe pipe);
using GetApiCallResultFn = bool (*)(HSteamPipe pipe, SteamApiCall call, void* result,
                                    int resultSize, int resultCallback, bool* failed);
using SteamFriendsFn = ISteamFriends* (*)();
using SteamUserFn = ISteamUser* (*)();
using SteamUserStatsFn = ISteamUserStats* (*)();
using GetPersonaNameFn = const char* (*)(ISteamFriends* self);
using SetRichPresenceFn = bool (*)(ISteamFriends* self, const char* key, const char* value);
using ActivateGameOverlayFn = void (*)(ISteamFriends* self, const char* dialog);
using ActivateGameOverlayInviteDialogFn = void (*)(ISteamFriends* self, uint64_t lobbyId);
using GetSteamIdFn = uint64_t (*)(ISteamUser* self);
using SetAchievementFn = bool (*)(ISteamUserStats* self, const char* name);
using StoreStatsFn = bool (*)(ISteamUserStats* self);

// The exported names, with the interface versions the host was written against.
namespace name {
inline constexpr const char* kInitFlat = "SteamAPI_InitFlat";
inline constexpr const char* kShutdown = "SteamAPI_Shutdown";
inline constexpr const char* kManualDispatchInit = "SteamAPI_ManualDispatch_Init";
inline constexpr const char* kGetHSteamPipe = "SteamAPI_GetHSteamPipe";
inline constexpr const char* kRunFrame = "SteamAPI_ManualDispatch_RunFrame";
inline constexpr const char* kGetNextCallback = "SteamAPI_ManualDispatch_GetNextCallback";
inline constexpr const char* kFreeLastCallback = "SteamAPI_ManualDispatch_FreeLastCallback";
inline constexpr const char* kGetApiCallResult = "SteamAPI_ManualDispatch_GetAPICallResult";
inline constexpr const char* kSteamFriends = "SteamAPI_SteamFriends_v018";
inline constexpr const char* kSteamUser = "SteamAPI_SteamUser_v023";
inline constexpr const char* kSteamUserStats = "SteamAPI_SteamUserStats_v013";
inline constexpr const char* kGetPersonaName = "SteamAPI_ISteamFriends_GetPersonaName";
inline constexpr const char* kSetRichPresence = "SteamAPI_ISteamFriends_SetRichPresence";
inline constexpr const char* kActivateGameOverlay = "SteamAPI_ISteamFriends_ActivateGameOverlay";
inline constexpr const char* kActivateGameOverlayInviteDialog =
    "SteamAPI_ISteamFriends_ActivateGameOverlayInviteDialog";
inline constexpr const char* kGetSteamId = "SteamAPI_ISteamUser_GetSteamID";
inline constexpr const char* kSetAchievement = "SteamAPI_ISteamUserStats_SetAchievement";
inline constexpr const char* kStoreStats = "SteamAPI_ISteamUserStats_StoreStats";
}  // namespace name

}  // namespace tw::host::steamflat
