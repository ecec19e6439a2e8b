#pragma once
// The models that the spell and aura visuals name: what the warm-up stage rehearses before a
// match, so no model is first loaded in the middle of a fight.
//
//     std::vector<std::string_view> paths = visual_model_paths(visuals);
//     std::ranges::sort(paths);
//     paths.erase(std::ranges::unique(paths).begin(), paths.end());

#include <string_view>
#include <vector>

#include "content/visuals/visuals.hpp"

namespace vornhall::content::scenery {

/// Every model path the visuals name, each as often as it is named, borrowed from `visuals`
/// (which must outlive them): the thrown trap's model; each trap's model, then its sprung
/// effects' models; each class's and each pet's shot; each spell's casting, launch and impact
/// effects, its missile and a `Bolts` channel's bolt; each aura's lasting, applied and removed
/// effects (not its hits); each area's model. Textures are not models and a spell's rider is
/// not named. Maps are walked in their own order: the order carries no meaning.
[[nodiscard]] std::vector<std::string_view> visual_model_paths(const visuals::Visuals& visuals);

}  // namespace vornhall::content::scenery
