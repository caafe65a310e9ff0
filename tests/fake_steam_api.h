// A stand-in for the Steam client library (tests only, Linux): a shared library exporting the
// flat functions of host/steam_flat_api.h, built as libsteam_api.so in a folder of its own. The
// host loads it at run time like the real one; the test links it too and scripts it through the
// functions below. It checks the rules of the real library as it goes:
//   - nothing but SteamAPI_InitFlat is called before an initialisation succeeded;
//   - manual dispatch is switched on before the first dispatch pass;
//   - each fetched callback is freed before the next one is fetched;
//   - an asynchronous call's result is fetched only while its completion callback is the current
//     one, with the size and the record id the completion named;
//   - no two calls run at the same time (every call stays inside for a moment, so two threads
//     that do not take turns are caught).
#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/steam_flat_api.h"

namespace tw::test::fake_steam {

struct Script {
  // One answer per initialisation attempt; the last one repeats.
  std::vector<host::steamflat::InitResult> initResults{host::steamflat::kInitOk};
  std::string initMessage;  // the failure's message
  // SteamAPI_InitFlat waits until releaseInit() (or 5 s) before it answers.
  bool initBlocks = false;
  bool nullInterfaces = false;  // the interface accessors answer null
  std::string personaName = "Marinheira";
  uint64_t steamId = 76561198000000042ull;
  std::set<std::string> achievements;  // the names SetAchievement accepts
};

struct Record {
  int initCalls = 0;
  int shutdowns = 0;
  std::string steamAppIdAtInit;  // SteamAppId and SteamGameId as the library saw them
  std::string steamGameIdAtInit;
  int runFrames = 0;
  std::vector<std::pair<std::string, std::string>> richPresence;
  std::vector<std::string> overlays;
  std::vector<uint64_t> inviteLobbies;
  std::vector<std::string> achievementsSet;  // the accepted ones
  int storeStatsCalls = 0;
  int callbacksFetched = 0;
  int callbacksFreed = 0;
  std::vector<uint64_t> callResultsFetched;
  // Broken rules.
  int callsBeforeInit = 0;
  int dispatchBeforeManualInit = 0;
  int fetchesBeforeFree = 0;
  int freesWithoutFetch = 0;
  int badCallResultFetches = 0;
  int wrongHandles = 0;  // an unknown pipe or interface pointer
  int overlaps = 0;
};

// Forgets everything (also an earlier initialisation) and takes the script.
void reset(Script script);
Record record();
// Callbacks waiting for the next dispatch pass, in order.
void queueCallback(int callbackId, std::vector<uint8_t> payload);
void queueCallCompleted(uint64_t call, int resultCallback, uint32_t resultSize);
size_t pendingCallbacks();
// Lets a blocked SteamAPI_InitFlat answer.
void releaseInit();
// Whether a SteamAPI_InitFlat call is waiting for releaseInit().
bool initWaiting();

}  // namespace tw::test::fake_steam
