/*
 * Builds the Backend that replaces window and audio device with parts that need neither. It holds
 * two canvases of the same size: frames go to one that discards them, and screenshots to a
 * software canvas. The event hooks leave the Input they are given untouched, so pointer and key
 * state must be fed to it from elsewhere. The accessors return references into the backend, so it
 * has to outlive their users.
 */
#include "platform/headless/headless_backend.h"

#include "platform/audio/audio.h"
#include "platform/os/links.h"
#include "platform/render/canvas.h"
#include "platform/run/options.h"
#include "platform/sdl/software_canvas.h"

namespace platform {
namespace {

// Where frames go when nobody watches them: every frame is still drawn, into nothing.
class UnseenCanvas final : public Canvas {
public:
    explicit UnseenCanvas(glm::ivec2 size) : size_(size) {}
    glm::ivec2 size() const override { return size_; }
    void clear(Color) override {}
    void setClip(std::optional<PixelRect>) override {}
    // An empty Texture is enough, because drawTriangles ignores whatever texture it is handed.
    Texture art(const std::string&, glm::ivec2) override { return {}; }
    Texture text(const std::string&, int, bool) override { return {}; }
    void drawTriangles(Texture, std::span<const Vertex>, std::span<const int>) override {}
    void present() override {}
    bool saveScreenshot(const std::string&) override { return false; }

private:
    glm::ivec2 size_;
};

class HeadlessBackend final : public Backend {
public:
    // options.fps must not be 0, as the step is its reciprocal: 50 gives steps of 0.02 s. The
    // clock starts at options.now if set, else at the system's time.
    HeadlessBackend(const EngineOptions& options, const std::string& fontsList, const std::string& dataDir)
        : timer_(1.0f / static_cast<float>(options.fps),
                 options.now.value_or(std::chrono::system_clock::now())),
          size_(options.width, options.height),
          audio_(makeSilentAudio()),
          unseen_(size_),
          screenshots_(makeSoftwareCanvas(options.width, options.height, fontsList)),
          links_(makeRecordedLinks(dataDir)) {}

    Happenings pumpEvents(Input&) override { return {}; }
    // Returns at once: with no source of events, a wait would have nothing to end it.
    std::optional<Happenings> waitWhilePaused(Input&) override { return std::nullopt; }
    FrameTimer& timer() override { return timer_; }
    glm::ivec2 outputSize() const override { return size_; }
    float pixelDensity() const override { return 1.0f; }
    Canvas& frameCanvas() override { return unseen_; }
    SdlCanvas& screenshotCanvas() override { return *screenshots_; }
    bool framesShown() const override { return false; }
    void toggleFullScreen() override {}
    void keepScreenOn(bool) override {}
    AudioDevice& audio() override { return *audio_; }
    LinkOpener& links() override { return *links_; }

private:
    SteppedTimer timer_;
    // Must stay declared before unseen_, which is initialised from it; members are built in
    // declaration order.
    glm::ivec2 size_;
    std::unique_ptr<AudioDevice> audio_;
    UnseenCanvas unseen_;
    std::unique_ptr<SdlCanvas> screenshots_;
    std::unique_ptr<LinkOpener> links_;
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(const EngineOptions& options, const std::string& fontsList,
                                             const std::string& dataDir) {
    return std::make_unique<HeadlessBackend>(options, fontsList, dataDir);
}

}  // namespace platform
