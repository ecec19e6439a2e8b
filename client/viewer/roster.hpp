#pragma once
// What the viewer's pages show: the ten roster heroes in a grid of three columns, and five
// spell showcases of casters, targets, missiles and effects that replay by themselves. The
// spawners only queue the model requests; the model plugin loads and animates them. Every
// entity spawned here carries `Showcase`, so a page change takes it away.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"

namespace vornhall::viewer {

/// The six team colours, sRGB with alpha 1: red, blue, teal, purple, yellow, orange.
inline constexpr std::array<std::array<float, 3>, 6> team_color_table{{{1.0f, 0.012f, 0.012f},
                                                                        {0.0f, 0.259f, 1.0f},
                                                                        {0.11f, 0.902f, 0.725f},
                                                                        {0.329f, 0.0f, 0.506f},
                                                                        {1.0f, 0.988f, 0.0f},
                                                                        {0.996f, 0.541f, 0.055f}}};

/// The heroes' model paths, by roster index.
inline constexpr std::array<std::string_view, 10> roster_paths{
    "war3.w3mod/units/orc/hellscream/hellscream.mdx",
    "war3.w3mod/units/human/jaina/jaina.mdx",
    "war3.w3mod/units/human/uther/uther.mdx",
    "war3.w3mod/units/creeps/sylvanuswindrunner/sylvanuswindrunner.mdx",
    "war3.w3mod/units/human/priest/priest.mdx",
    "war3.w3mod/units/nightelf/herodemonhunter/herodemonhunter.mdx",
    "war3.w3mod/units/orc/shaman/shaman.mdx",
    "war3.w3mod/units/orc/orcwarlockguldan/orcwarlockguldan.mdx",
    "war3.w3mod/units/nightelf/druidofthetalon/druidofthetalon.mdx",
    "war3.w3mod/units/human/arthaswithsword/arthaswithsword.mdx"};

/// The showcases' names, by showcase index.
inline constexpr std::array<std::string_view, 5> spell_names{"Frost Nova", "Fireball", "Polymorph",
                                                             "Thunder Clap", "Storm Bolt"};

/// The roster heroes' cross-fade between sequences, milliseconds.
inline constexpr float roster_cross_fade = 150.0f;

/// Every model path the viewer's pages ask for, each once, roster first.
[[nodiscard]] std::vector<std::string> viewer_model_paths();

/// Team colour `index` of the table as a `TeamColor` value (linear RGBA); `index` below 6.
[[nodiscard]] glm::vec4 team_color(std::size_t index);

/// Queues the ten roster heroes: `Displayed` i, the row's model playing "Stand" with a
/// cross-fade, team colour i mod 6, standing in the grid and all facing one way.
void spawn_hero_roster(ecs::Commands& cmds);

/// Queues the entities of showcase `index`; every index above 3 gives Storm Bolt.
void spawn_spell_showcase(ecs::Commands& cmds, std::uint64_t index);

/// Queues a figure of `path` in team colour `color` (below 6) at the stage's centre, turned
/// −90° about +Y, playing what a model without a request plays. The id is reserved at once,
/// so attachments can name it.
ecs::Entity spawn_figure(ecs::Commands& cmds, std::string_view path, std::size_t color);

}  // namespace vornhall::viewer
