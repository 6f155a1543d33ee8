// The desktop and headless machine: prefs.db in a folder on disk, libcurl, the network
// interfaces, and a loop that turns until the run is over.
#include "platform/net/curl_http.h"
#include "platform/run/machine.h"
#include "platform/sdl/desktop_backend.h"
#include "platform/store/store.h"

namespace platform {

std::string defaultDataFolder() { return userDataFolder(); }

std::string artCacheFolder(const std::string& dataDir) { return dataDir + "/art-cache"; }

bool helperThreads() { return true; }

std::unique_ptr<KeyValueStore> openStore(const std::string& dataDir) { return openSqliteStore(dataDir); }

std::unique_ptr<HttpClient> openHttp(const HttpLimits& limits, std::vector<std::string> secrets) {
    return makeCurlHttpClient(limits, std::move(secrets));
}

std::unique_ptr<NetworkStatus> openNetworkStatus() { return makeInterfaceNetworkStatus(); }

void runLoop(LoopCalls calls) {
    while (calls.turn()) {
    }
    calls.finished();
}

}  // namespace platform
