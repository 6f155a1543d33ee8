#pragma once
// The leaderboard screen against the real zorvella-services over loopback: the program on a
// free port, the game's settings pointing at it, the board seeded and read over HTTP, and
// the screen's canvas points on the reference screen.
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "flow/flow_support.h"
#include "handoff/handoff.h"
#include "leaderboard/leader_board_sample.h"
#include "platform/run/engine.h"
#include "platform/store/store.h"
#include "scenes/scene_table.h"
#include "support/services_process.h"
#include "support/temp_dir.h"

namespace boardtest {

inline const std::string kPublic = "zorvella-public", kPrivate = "zorvella-private-local";

// The build's settings with the leaderboard at base ("http://127.0.0.1:PORT").
inline std::string settingsWithBoardAt(const std::filesystem::path& folder, const std::string& base) {
    std::ifstream in(ZORVELLA_GAME_SETTINGS);
    nlohmann::json settings = nlohmann::json::parse(in);
    settings["leaderboardUrl"] = base + "/leaderboard";
    const std::filesystem::path file = folder / "settings.json";
    std::ofstream(file) << settings.dump(2);
    return file.string();
}

// The service with its board in memory, and an HTTP client of the test's own.
class BoardService {
public:
    explicit BoardService(std::vector<std::string> flags = {})
        : process_(withSettings(std::move(flags))), http_("127.0.0.1", process_.port()) {}
    int port() const { return process_.port(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(process_.port()); }

    void add(const std::string& name, int score) {
        http_.Get("/leaderboard/" + kPrivate + "/add-pipe/" + name + "/" + std::to_string(score));
    }
    std::string get(const std::string& path) {
        const auto answer = http_.Get("/leaderboard/" + kPublic + path);
        return answer ? answer->body : "(no answer)";
    }

private:
    static std::vector<std::string> withSettings(std::vector<std::string> flags) {
        flags.insert(flags.end(), {"--settings", ZORVELLA_GAME_SETTINGS});
        return flags;
    }
    ServicesProcess process_;
    httplib::Client http_;
};

// The game headless on its own data folder, in the leaderboard scene, with its GUI recorded.
struct BoardRun {
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<flowtest::RecordingGui> gui;

    bool drew(const std::string& text) const {
        for (const std::string& label : gui->labels)
            if (label == text) return true;
        return false;
    }
    // Frames until the last pass drew the text; false after a minute.
    bool stepUntilDrawn(const std::string& text) {
        return e2e::stepUntil(*engine, [&] {
            gui->clear();
            engine->step();
            return drew(text);
        });
    }
};

inline BoardRun openBoard(const std::string& dataDir, const std::string& settingsFile) {
    platform::EngineOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.settingsFile = settingsFile;
    options.seed = 11;
    BoardRun run;
    run.engine = std::make_unique<platform::Engine>(options);
    scenes::registerAll(run.engine->world());
    run.gui = std::make_unique<flowtest::RecordingGui>(*run.engine);
    run.engine->world().loadScene(handoff::scene::kLeaderboard);
    run.engine->step();
    return run;
}

// A returning player: the data folder keeps the name of an earlier visit.
inline void rememberName(const std::string& dataDir, const std::string& name) {
    platform::EngineOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    platform::Engine engine(options);
    engine.store().setString(leaderboard::kPlayerNameKey, name);
}

// A point of the screen's 350 × 584 canvas on the reference screen, which it fills evenly.
inline glm::vec2 onScreen(glm::vec2 canvas) {
    const float scale = std::min(480.0f / 350.0f, 800.0f / 584.0f);
    return {(480.0f - 350.0f * scale) / 2 + canvas.x * scale,
            (800.0f - 584.0f * scale) / 2 + canvas.y * scale};
}
inline const glm::vec2 kNameField = onScreen({150, 100}), kSaveButton = onScreen({280, 100}),
                       kClose = onScreen({334, 12});

// Types a name into the empty field and presses "Save Score".
inline void saveName(BoardRun& run, const std::string& name) {
    flowtest::clickAndSettle(*run.engine, kNameField);
    run.engine->typeText(name);
    run.engine->step();
    flowtest::clickAndSettle(*run.engine, kSaveButton);
}

}  // namespace boardtest
