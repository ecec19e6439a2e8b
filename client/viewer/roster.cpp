/*
 * Turns path tables into queued spawns for two kinds of page: a grid of ten heroes, and five spell
 * showcases built from a figure, a circling missile or an attached effect. The showcases build on
 * `spawn_figure`, which returns the new entity's id at once, so an effect queued right after it
 * can name that figure as its target. The effect names are kept relative to the spells folder and
 * go through `spell_path` both when they are listed by `viewer_model_paths` and when they are
 * spawned, which keeps the two strings equal.
 */
#include "client/viewer/roster.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/material.hpp"
#include "engine/transform/transform.hpp"

#include "client/viewer/showcase.hpp"
#include "client/viewer/viewer_plugin.hpp"
#include "client/wc3/model/attach.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::viewer {

using namespace ecs;

namespace {

constexpr std::string_view mountain_king =
    "war3.w3mod/units/human/heromountainking/heromountainking.mdx";
constexpr std::string_view druid_of_the_talon =
    "war3.w3mod/units/nightelf/druidofthetalon/druidofthetalon.mdx";
constexpr std::string_view sheep = "war3.w3mod/units/critters/sheep/sheep.mdx";
constexpr std::string_view archmage = "war3.w3mod/units/human/heroarchmage/heroarchmage.mdx";
constexpr std::string_view fireball_missile =
    "war3.w3mod/abilities/weapons/fireballmissile/fireballmissile.mdx";
// This path and the four after it lack the folder prefix; used without `spell_path` they would not
// match the entries of `viewer_model_paths`.
constexpr std::string_view frost_nova_target = "undead/frostnova/frostnovatarget.mdx";
constexpr std::string_view polymorph_target = "human/polymorph/polymorphtarget.mdx";
constexpr std::string_view thunder_clap_caster = "human/thunderclap/thunderclapcaster.mdx";
constexpr std::string_view storm_bolt_missile = "human/stormbolt/stormboltmissile.mdx";
constexpr std::string_view storm_bolt_target = "human/stormbolt/stormbolttarget.mdx";
/// Metres between two neighbours of the roster's grid.
constexpr float grid_step = 2.6f;
/// The roster's turn about +Y: 1.1 − π/2.
constexpr float roster_turn = -0.4707964f;

/// A spell effect's path: `file` below the spells folder.
std::string spell_path(std::string_view file) {
    return fmt::format("war3.w3mod/abilities/spells/{}", file);
}

/// A figure's place: the stage's centre, turned −90° about +Y.
transform::Transform figure_transform() {
    transform::Transform at;
    // A turn of −90° about +Y carries the model's +X axis to +Z; the position keeps its default.
    at.rotation = glm::angleAxis(-std::numbers::pi_v<float> / 2.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    return at;
}

}  // namespace

std::vector<std::string> viewer_model_paths() {
    // Ten roster heroes, four figures and five effects make 19 paths. A model that a showcase
    // newly uses has to be added here too, unless the roster already holds it.
    std::vector<std::string> paths(roster_paths.begin(), roster_paths.end());
    for (const std::string_view figure : {mountain_king, sheep, archmage, fireball_missile}) {
        paths.emplace_back(figure);
    }
    for (const std::string_view effect : {frost_nova_target, polymorph_target, thunder_clap_caster,
                                          storm_bolt_missile, storm_bolt_target}) {
        paths.push_back(spell_path(effect));
    }
    // NOTE: the druid of the talon is a roster hero as well.
    return paths;
}

glm::vec4 team_color(std::size_t index) {
    // The index is not range-checked here, so callers keep it below 6: the roster by `i % 6`, the
    // figures by passing 0 or 1.
    const std::array<float, 3>& c = team_color_table[index];
    return render::srgb_color(c[0], c[1], c[2], 1.0f);
}

void spawn_hero_roster(Commands& cmds) {
    for (std::size_t i = 0; i < roster_paths.size(); ++i) {
        wc3::Wc3Animation animation;
        animation.blend = roster_cross_fade;
        // The column is i mod 3 and the row is i / 3 in whole numbers; subtracting 1 and 1.5
        // centres three columns and four rows on the stage. Hero 5 is in column 2, row 1, at x =
        // 2.6 and z = −1.3; hero 9 stands alone in the last row at x = −2.6 and z = 3.9.
        transform::Transform at = transform::Transform::from_xyz(
            (static_cast<float>(i % 3) - 1.0f) * grid_step, 0.0f,
            (static_cast<float>(i / 3) - 1.5f) * grid_step);
        at.rotation = glm::angleAxis(roster_turn, glm::vec3(0.0f, 1.0f, 0.0f));
        // `Displayed` carries the roster index, which lets other code find a hero by its number.
        // The colours start over after six, so hero 6 is red like hero 0.
        cmds.spawn(Showcase{}, wc3::Wc3Model{std::string(roster_paths[i]), 1.0f, 1.0f},
                   Displayed{i}, wc3::PlaySequence{"Stand"}, wc3::TeamColor{team_color(i % 6)},
                   animation, at);
    }
}

Entity spawn_figure(Commands& cmds, std::string_view path, std::size_t color) {
    return cmds
        .spawn(Showcase{}, wc3::Wc3Model{std::string(path), 1.0f, 1.0f},
               wc3::TeamColor{team_color(color)}, wc3::Wc3Animation{}, figure_transform())
        .id();
}

void spawn_spell_showcase(Commands& cmds, std::uint64_t index) {
    switch (index) {
        case 0: {
            // The figure comes first because the effect needs its id as target.
            const Entity figure = spawn_figure(cmds, mountain_king, 1);
            spawn_attached_wc3_model(cmds, spell_path(frost_nova_target), figure, "origin", "Birth",
                                     2.5f);
            return;
        }
        case 1:
            // The one showcase without a figure: the missile circles and repeats its own
            // animation, so it carries no `Replay`.
            spawn_wc3_model(cmds, fireball_missile, "Stand");
            return;
        case 2: {
            const Entity figure = spawn_figure(cmds, sheep, 0);
            spawn_attached_wc3_model(cmds, spell_path(polymorph_target), figure, "origin", "Birth",
                                     3.6f);
            return;
        }
        case 3:
            // NOTE: the caster keeps the default team colour, the table's red.
            cmds.spawn(Showcase{}, wc3::Wc3Model{std::string(mountain_king), 1.0f, 1.0f},
                       wc3::PlaySequence{"Spell Slam"}, Replay{2.5f, 0.0f}, figure_transform());
            // Nothing attaches this effect to the caster. The two stay in step because both timers
            // start at 0 with the same interval of 2.5 s, so changing one interval means changing
            // the other.
            cmds.spawn(Showcase{},
                       wc3::Wc3Model{spell_path(thunder_clap_caster), 1.0f,
                                     1.0f},
                       wc3::PlaySequence{"stand"}, Replay{2.5f, 0.0f});
            return;
        default: {
            spawn_wc3_model(cmds, spell_path(storm_bolt_missile), "Birth");
            const Entity figure =
                spawn_figure(cmds, archmage, 1);
            spawn_attached_wc3_model(cmds, spell_path(storm_bolt_target), figure, "overhead",
                                     "Stand", 4.0f);
            // Spawned directly because `spawn_attached_wc3_model` sets the last two `AttachedTo`
            // values to 1.0 and 0.0, and here they are 0.6 and 0.75. It shares the archmage's
            // "overhead" point with the effect above.
            cmds.spawn(Showcase{}, wc3::Wc3Model{std::string(druid_of_the_talon), 1.0f, 1.0f},
                       wc3::AttachedTo{"overhead", figure, 0.6f, 0.75f},
                       wc3::PlaySequence{"Spell Alternate"}, Replay{1.5f, 0.0f});
            return;
        }
    }
}

}  // namespace vornhall::viewer
