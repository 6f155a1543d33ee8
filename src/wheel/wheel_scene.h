#pragma once
// The wheel of fortune's scene "demo": its builder and the scene data it reads.
#include <optional>
#include <string>

#include "handoff/handoff.h"
#include "platform/core/world.h"
#include "wheel/rules/wheel_rules.h"

namespace wheel {

inline constexpr const char* kSceneName = handoff::scene::kWheel;

void buildWheelScene(platform::World& world);

// The easing of the spin from the scene data file; nothing (error naming the file and field) when
// refused: keys in rising time from 0 at 0 to 1 at 1.
std::optional<EasingCurve> parseSpinCurve(const std::string& jsonText, const std::string& fileName,
                                          std::string& error);

}  // namespace wheel
