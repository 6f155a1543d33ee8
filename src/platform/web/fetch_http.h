#pragma once
// HTTP through the browser's own requests, under the same limits as the desktop's client.
// A service address on this machine (127.x.x.x, localhost, [::1]) means the server that
// served the page: the request goes to the page's own origin with the same path and query,
// so zorvella-services answers its own page wherever it is reached from.
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http.h"

namespace platform {

std::unique_ptr<HttpClient> makeFetchHttpClient(const HttpLimits& limits, std::vector<std::string> secrets);

}  // namespace platform
