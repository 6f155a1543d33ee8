#pragma once
// The scene objects that explain wins and celebrate levels: the win ticker over the marquee, the
// glow behind a named line's number box, the level-up banner and the sounds they play.
#include "dudur/vegas_dudur.h"

namespace scenekit {
class Kit;
}

namespace dudur {

void buildWinExplained(scenekit::Kit& kit, VegasDudur& controller, VegasDudur::Cues& cues);

}  // namespace dudur
