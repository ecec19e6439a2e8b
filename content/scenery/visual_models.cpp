#include "content/scenery/visual_models.hpp"

#include <optional>
#include <span>
#include <variant>

namespace vornhall::content::scenery {

namespace {

void add_effects(std::vector<std::string_view>& paths, std::span<const visuals::Effect> effects) {
    for (const visuals::Effect& effect : effects) {
        paths.push_back(effect.model);
    }
}

void add_missile(std::vector<std::string_view>& paths,
                 const std::optional<visuals::Missile>& missile) {
    if (missile) {
        paths.push_back(missile->model);
    }
}

}  // namespace

std::vector<std::string_view> visual_model_paths(const visuals::Visuals& visuals) {
    std::vector<std::string_view> paths;
    if (visuals.thrown_trap) {
        paths.push_back(visuals.thrown_trap->model);
    }
    for (const auto& [id, trap] : visuals.traps) {
        paths.push_back(trap.model.model);
        add_effects(paths, trap.sprung);
    }
    for (const auto& [id, look] : visuals.classes) {
        add_missile(paths, look.shot);
    }
    for (const auto& [id, look] : visuals.pets) {
        add_missile(paths, look.shot);
    }
    for (const auto& [id, look] : visuals.spells) {
        add_effects(paths, look.casting);
        add_effects(paths, look.launch);
        add_effects(paths, look.impact);
        add_missile(paths, look.missile);
        if (look.channel) {
            if (const auto* bolts = std::get_if<visuals::channel_look::Bolts>(&*look.channel)) {
                paths.push_back(bolts->bolt.model);
            }
        }
    }
    for (const auto& [id, look] : visuals.auras) {
        add_effects(paths, look.lasting);
        add_effects(paths, look.applied);
        add_effects(paths, look.removed);
    }
    for (const auto& [id, look] : visuals.areas) {
        if (look.model) {
            paths.push_back(look.model->model);
        }
    }
    return paths;
}

}  // namespace vornhall::content::scenery
