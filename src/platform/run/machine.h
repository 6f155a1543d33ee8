#pragma once
// What the machine a build runs on gives the engine beside its backend: where saved data
// lives and the store that keeps it, HTTP, the network status, and who drives the frames.
// One definition per build: run/desktop_machine.cpp (files on disk, libcurl, the machine's
// interfaces, a loop of our own) or web/web_machine.cpp (the browser's storage, its own
// requests and online flag, one frame per animation frame of the page).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class HttpClient;
class KeyValueStore;
class NetworkStatus;
struct Happenings;
struct HttpLimits;

std::string defaultDataFolder();
// Where rasterised art is kept between runs; empty when it is not kept.
std::string artCacheFolder(const std::string& dataDir);
// False where the game has its one thread only: work the desktop hands to helper threads
// (opening the sound device, rasterising the first frame's art) then runs on it.
bool helperThreads();

std::unique_ptr<KeyValueStore> openStore(const std::string& dataDir);
std::unique_ptr<HttpClient> openHttp(const HttpLimits& limits, std::vector<std::string> secrets);
std::unique_ptr<NetworkStatus> openNetworkStatus();

struct LoopCalls {
    std::function<bool()> turn;                       // one turn of the loop; false when the run is over
    std::function<void(const Happenings&)> happened;  // the outside world between turns (a tab hidden)
    std::function<void()> finished;                   // once, after the last turn
};
// Runs the turns and then finished. The browser calls a turn once per animation frame: there
// this returns at once and the caller's frame stays alive while the page lives.
void runLoop(LoopCalls calls);

}  // namespace platform
