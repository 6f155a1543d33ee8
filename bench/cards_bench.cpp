// The card table's costs, headless:
// - CardMeshBuild: one card's mesh built from its definition and joined into one mesh (aim: < 20 µs);
// - CardTableFrame: one frame of the double-up table with a row of ten cards dealt and one card in
//   the air, behaviours and draw submission (to a canvas that only counts; aim: < 1 ms);
// - BareFrame: a frame of a scene with nothing in it, the baseline.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bare_baseline.h"
#include "bench_start.h"
#include "cards/blackjack_scene.h"
#include "cards/card.h"
#include "cards/card_art.h"
#include "cards/card_game.h"
#include "counting_canvas.h"
#include "dudur/zurudu_roz_scene.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/canvas.h"
#include "platform/render/draw.h"
#include "profile/user_data.h"

namespace {

void CardMeshBuild(benchmark::State& state) {
    platform::log::setEcho(false);
    platform::Services services;
    platform::World world(services);
    auto& atlas = world.create("Atlas").add<cards::CardAtlas>();
    atlas.ShapeList = cards::standardShapes();
    auto& stock = world.create("Stock").add<cards::CardStock>();
    cards::setUpStandardStock(stock);
    const auto deck = cards::standardCards(&atlas, &stock);
    // The ten of clubs has the most pips; the king a court picture.
    const cards::CardDef& card = *deck[static_cast<std::size_t>(state.range(0))];
    std::size_t vertices = 0;
    for (auto _ : state) {
        const platform::Mesh mesh = cards::Card::Assemble(cards::Card::BuildMesh(card));
        vertices = mesh.vertices.size();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.SetLabel(card.Text + " of " + card.Symbol);
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(CardMeshBuild)->Arg(48)->Arg(51)->Unit(benchmark::kMicrosecond);

void CardTableFrame(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchDir("zorvella-bench-cards");
    auto engine = startHeadless(dir, dudur::kSceneName);  // the machine makes the profile
    engine->world().findTagged(profile::UserData::kTag)->get<profile::UserData>()->jokerBr = 10;
    engine->world().loadScene(cards::kSceneName);
    engine->step();
    auto& game = *engine->world().find("Table")->get<cards::CardGame>();
    game.OnButton("joker");
    while (game.m_dealer.size() < 10) {
        const bool red = cards::colourOf(game.Deck->m_cards.back()->Symbol) == "red";
        game.OnButton(red ? "red" : "black");
    }
    engine->stepSeconds(0.6);
    auto* flying = game.lastCard;
    CountingCanvas canvas;
    for (auto _ : state) {
        if (!flying->m_flying) flying->SetFlyTarget(game.deckPlane->position(), flying->m_flyTarget, 0.5f);
        frameAndDraw(*engine, canvas);
    }
    countVertices(state, canvas);
    engine.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(CardTableFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
