#pragma once
// The persistent key-value store: integers, floats and strings under text keys.
#include <memory>
#include <string>

namespace platform {

// What a key read as a float was found to hold.
struct FloatRead {
    enum class Found { Missing, Number, Unreadable };
    Found found = Found::Missing;
    float value = 0;
    std::string what;  // for Unreadable: what the row holds instead, e.g. "a text value in a float row"
};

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
    // Tells a missing key from one that holds something other than a float, without logging.
    virtual FloatRead readFloat(const std::string& key) const = 0;
    virtual bool hasKey(const std::string& key) const = 0;
    virtual void flush() = 0;

    // Sets between the two are committed together, so a killed process keeps all or none of them.
    // Batches nest; the outermost commit writes. Use StoreBatch rather than calling these.
    virtual void beginBatch() = 0;
    virtual void commitBatch() = 0;

    // False when changes cannot reach the disk this run and live in memory only.
    virtual bool savesToDisk() const = 0;
    // Copies the file as it is now to prefs.db.damaged-<time> beside it, for inspection.
    // Gives the copy's file name, or empty when there is no file or the copy failed.
    virtual std::string keepCopyAside() = 0;
};

// The sets made while it lives are one commit.
class StoreBatch {
public:
    explicit StoreBatch(KeyValueStore& store) : store_(store) { store_.beginBatch(); }
    ~StoreBatch() { store_.commitBatch(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

private:
    KeyValueStore& store_;
};

// The store in prefs.db inside dataDir. A file that is not a sound database is moved
// aside as prefs.db.damaged-<time>, logged, and a fresh store begins. A file or folder that
// cannot be written is read as it is and changes stay in memory (savesToDisk() is false).
// A write that finds the file locked by another program waits a few milliseconds at most,
// stays in memory (reads see it) and is retried at the next write, flush and close.
// Never returns null.
std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& dataDir);

// A store that lives in memory only, for tests and as the fallback when no file can be opened.
std::unique_ptr<KeyValueStore> makeMemoryStore();

}  // namespace platform
