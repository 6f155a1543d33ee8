#pragma once
// Playing the memory game headless: where its cards and buttons are on screen, a player who turns
// cards by pressing them, and a folder of assets whose board a test writes itself.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "handoff/bonus_games.h"
#include "memory/memory_game.h"
#include "memory/memory_scene.h"
#include "platform/run/engine.h"
#include "support/temp_dir.h"

namespace memoryplay {

namespace fs = std::filesystem;

inline std::string sceneName(platform::Engine& engine) {
    return handoff::sceneOf(*handoff::gameOf(handoff::Visit::memory), engine.settings());
}
inline bool inMemoryGame(platform::Engine& engine) { return engine.world().sceneName() == sceneName(engine); }

template <class T>
T& onCamera(platform::Engine& engine) {
    return *engine.world().find("Main Camera")->get<T>();
}
inline memory::Logic& logic(platform::Engine& engine) { return onCamera<memory::Logic>(engine); }

// The cards in layout order, once the board is built.
inline std::vector<memory::MemoryCard*> cards(platform::Engine& engine) {
    std::vector<memory::MemoryCard*> out;
    for (const platform::NodeRef& node : onCamera<memory::Shuffle>(engine).allMemoryCard)
        out.push_back(node->get<memory::MemoryCard>());
    return out;
}

// Where an object of the memory scene appears, in reference-screen pixels.
inline glm::vec2 onScreen(platform::Engine& engine, const platform::Node& node) {
    const auto& camera = onCamera<platform::Camera>(engine);
    return engine.display().toReference(camera.toScreen(node.position(), engine.display()));
}

inline void clickCard(platform::Engine& engine, const memory::MemoryCard& card) {
    engine.click(onScreen(engine, card.node()));
    engine.step();
}

inline void clickBack(platform::Engine& engine) {
    engine.click(onScreen(engine, *engine.world().find("Back")));
    engine.step();
}

// Turns face-down cards in layout order until the game ends; gives the prize shown.
inline std::string playThrough(platform::Engine& engine) {
    for (memory::MemoryCard* card : cards(engine)) {
        if (!engine.world().find("EndText")->isActive()) clickCard(engine, *card);
    }
    return engine.world().find("YouWinText")->get<platform::TextView>()->text;
}

// The build's assets with a board of the test's own: everything else is linked to the real ones.
class BoardAssets {
public:
    explicit BoardAssets(const std::string& boardJson) {
        const fs::path real = std::getenv("ZORVELLA_ASSETS");
        previous_ = real.string();
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "scenes")
                fs::create_symlink(entry.path(), dir_.path() / entry.path().filename());
        fs::create_directory(dir_.path() / "scenes");
        for (const auto& entry : fs::directory_iterator(real / "scenes"))
            fs::create_symlink(entry.path(), dir_.path() / "scenes" / entry.path().filename());
        fs::remove(dir_.path() / "scenes" / "MemoryGame.json");
        std::FILE* file = std::fopen((dir_.path() / "scenes" / "MemoryGame.json").c_str(), "w");
        std::fputs(boardJson.c_str(), file);
        std::fclose(file);
        setenv("ZORVELLA_ASSETS", dir_.str().c_str(), 1);
    }
    ~BoardAssets() { setenv("ZORVELLA_ASSETS", previous_.c_str(), 1); }
    BoardAssets(const BoardAssets&) = delete;
    BoardAssets& operator=(const BoardAssets&) = delete;

private:
    TempDir dir_;
    std::string previous_;
};

}  // namespace memoryplay
