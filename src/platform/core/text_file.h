#pragma once
// Reading a whole data file: scripts, settings and the authored assets.
#include <string>

namespace platform {

// Reads a regular file of at most a few megabytes; false (and error set, naming the path)
// for anything else: missing, a folder, a device or pipe, too large, unreadable.
bool readTextFile(const std::string& path, std::string& contents, std::string& error);

}  // namespace platform
