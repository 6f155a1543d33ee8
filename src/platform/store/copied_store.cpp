/*
 * Wraps a key-value store so that its file is copied out after each commit. Reads and writes go
 * straight to the wrapped store; a set outside a batch, the outermost batch commit or a flush then
 * asks the copier for a copy. Batch depth is counted here too, because the wrapped store does not
 * report when its outermost commit has happened.
 */
#include "platform/store/copied_store.h"

#include <utility>

#include "platform/core/log.h"

namespace platform {
namespace {

class CopiedStore final : public KeyValueStore {
public:
    // The store must not be null and both copier functions must be set, since they are called
    // unchecked.
    CopiedStore(std::unique_ptr<KeyValueStore> store, StoreCopier copier)
        : store_(std::move(store)), copier_(std::move(copier)) {}

    void setInt(const std::string& key, int value) override {
        store_->setInt(key, value);
        committed();
    }
    void setFloat(const std::string& key, float value) override {
        store_->setFloat(key, value);
        committed();
    }
    void setString(const std::string& key, const std::string& value) override {
        store_->setString(key, value);
        committed();
    }
    int getInt(const std::string& key, int fallback) const override { return store_->getInt(key, fallback); }
    float getFloat(const std::string& key, float fallback) const override {
        return store_->getFloat(key, fallback);
    }
    std::string getString(const std::string& key, const std::string& fallback) const override {
        return store_->getString(key, fallback);
    }
    FloatRead readFloat(const std::string& key) const override { return store_->readFloat(key); }
    bool hasKey(const std::string& key) const override { return store_->hasKey(key); }
    // Skips the depth check, so a flush asks for a copy even inside a batch.
    void flush() override { copy(); }
    void beginBatch() override {
        store_->beginBatch();
        ++batchDepth_;
    }
    void commitBatch() override {
        store_->commitBatch();
        // After two begins the depth is 2: the inner commit leaves 1 and copies nothing, the outer
        // one reaches 0 and copies. An unmatched commit stays at 0, as a negative depth would stop
        // later sets from copying.
        if (batchDepth_ > 0) --batchDepth_;
        committed();
    }
    bool savesToDisk() const override { return store_->savesToDisk() && copier_.refusal().empty(); }
    std::string keepCopyAside() override { return store_->keepCopyAside(); }

private:
    // Inside a batch nothing is committed yet; the outermost commit copies.
    void committed() {
        if (batchDepth_ == 0) copy();
    }

    // The store's log is moved into its file first: each copy is then one file that stands
    // on its own, whatever became of the copies before it.
    void copy() {
        store_->flush();
        // Read before the new copy is requested, so it tells of earlier copies.
        const std::string refusal = copier_.refusal();
        if (!refusal.empty() && !refusalLogged_) {
            refusalLogged_ = true;
            log::warning("store: the browser's storage refused the saved progress (" + refusal +
                         "); progress cannot be saved this run (changes stay in memory)");
        }
        // Requested even after a refusal, so a later copy can still succeed.
        copier_.copy();
    }

    std::unique_ptr<KeyValueStore> store_;
    StoreCopier copier_;
    int batchDepth_ = 0;
    bool refusalLogged_ = false;
};

}  // namespace

std::unique_ptr<KeyValueStore> copyAfterEachCommit(std::unique_ptr<KeyValueStore> store, StoreCopier copier) {
    return std::make_unique<CopiedStore>(std::move(store), std::move(copier));
}

}  // namespace platform
