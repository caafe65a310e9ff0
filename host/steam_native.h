// The Steam client library behind SteamClient: loaded at run time from a file (by default the one
// beside the executable) and called through its flat C interface with manual callback dispatch.
// A missing library, or one without a function the host calls, fails init() like an absent
// Steam client, and the host runs on without Steam.
#pragma once

#include <memory>
#include <string>

#include "host/steam_state.h"

namespace tw::host {

// `libraryPath`: the library's file; platform::steamApiLibraryPath() when empty. Nothing is
// loaded before the first init().
std::unique_ptr<SteamClient> makeNativeSteamClient(std::string libraryPath = {});

}  // namespace tw::host
