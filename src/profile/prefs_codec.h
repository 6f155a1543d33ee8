#pragma once
// How the profile writes booleans and date-times into the key-value store.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/store.h"

namespace profile {

// An integer, 1 or 0; only exactly 1 reads as true, so a missing key is false.
void setBoolPrefs(platform::KeyValueStore& store, const std::string& key, bool value);
bool getBoolPrefs(const platform::KeyValueStore& store, const std::string& key);

// A date-time is a signed 64-bit integer in decimal: 100 ns ticks since 0001-01-01 00:00 UTC in
// bits 0-61, and its kind in bits 62-63 (bit 63 local, bit 62 UTC, neither unspecified). The
// instant is UTC ticks whatever the kind, so the text means the same moment in any time zone.
std::string encodeLocalTime(std::chrono::system_clock::time_point time);
// Nothing for text that is not a whole number, that sets both kind bits, or whose ticks lie
// past 9999-12-31 or outside what the system clock can hold.
std::optional<std::chrono::system_clock::time_point> decodeTime(std::string_view text);

// lastText keeps the text written or read, as the profile shows it.
void setTimePrefs(platform::KeyValueStore& store, const std::string& key,
                  std::chrono::system_clock::time_point value, std::string& lastText);
// An empty or damaged text is replaced by now, which postpones whatever waits on it.
std::chrono::system_clock::time_point getTimePrefs(platform::KeyValueStore& store, const std::string& key,
                                                   std::chrono::system_clock::time_point now,
                                                   std::string& lastText);

}  // namespace profile
