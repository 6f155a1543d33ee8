#pragma once
// The scene objects that explain wins and celebrate levels: the win ticker over the marquee, the
// glow behind a named line's number box, the level-up banner and the sounds they play.
#include "dudur/vegas_dudur.h"

namespace scenekit {
class Kit;
}

namespace dudur {

// The fanfare and the win jingle are the machine's own (look).
void buildWinExplained(scenekit::Kit& kit, VegasDudur& controller, const MachineLook& look, VegasDudur::Cues& cues);

}  // namespace dudur
