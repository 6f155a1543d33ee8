#pragma once
// A store whose file is copied to slower, lasting storage after every commit: the browser
// keeps files in memory and its own database keeps them across visits. A copy that the
// lasting storage refuses (no room, no permission) turns savesToDisk() false, as a read-only
// folder does on the desktop, and is logged once.
#include <functional>
#include <memory>
#include <string>

#include "platform/store/store.h"

namespace platform {

struct StoreCopier {
    // Starts copying the store's file as it is now; a copy asked for while one runs follows it.
    std::function<void()> copy;
    // Why the last copy was refused; empty while copies succeed.
    std::function<std::string()> refusal;
};

std::unique_ptr<KeyValueStore> copyAfterEachCommit(std::unique_ptr<KeyValueStore> store, StoreCopier copier);

}  // namespace platform
