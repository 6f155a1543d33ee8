#pragma once
// The persistent key-value store: integers, floats and strings under text keys.
#include <memory>
#include <string>

namespace platform {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    // A missing key, or one stored with another kind, gives the fallback.
    virtual int getInt(const std::string& key, int fallback = 0) const = 0;
    virtual float getFloat(const std::string& key, float fallback = 0.0f) const = 0;
    virtual std::string getString(const std::string& key, const std::string& fallback = {}) const = 0;
    virtual bool hasKey(const std::string& key) const = 0;
    virtual void flush() = 0;
};

// The store in prefs.db inside dataDir. A file that is not a sound database is moved
// aside as prefs.db.damaged-<time>, logged, and a fresh store begins. Never returns null.
std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& dataDir);

// A store that lives in memory only, for tests and as the fallback when no file can be opened.
std::unique_ptr<KeyValueStore> makeMemoryStore();

}  // namespace platform
