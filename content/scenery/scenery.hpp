#pragma once
// The scenery of an arena: how it looks, read strictly from its built-in RON text into
// one `Scenery` record. It is cosmetic: where units walk and what blocks them is the arena
// map's. Records that name map items (obstacles, floors, rooms, gates, teams) keep the
// names as texts; the scenery checks resolve them and check every value afterwards.
//
// The text is one `Scenery` record (the name optional) with 29 fields in any order:
//   tiles, cell_size, extent, grid, paint, variations, ground_tint, wet   (ground.hpp, paint.hpp)
//   obstacles, floors                                                      (looks.hpp)
//   edge                                                                   (edge.hpp)
//   walls, enclosures, gates, ready_buttons                                (walls.hpp)
//   props                                                                  (placement.hpp, npc.hpp)
//   spikes, tubes, decals, pools, shafts, railings, ledges                 (pieces.hpp)
//   lighting                                                               (lighting.hpp)
//   grade, outskirts, scatter, sky, team_color                             (surroundings.hpp)
// `tiles`, `extent` and `paint` are required (a text laying its ground with `grid` writes
// `paint: []`); every other field has the default written beside it below.
//
// Every record of the text follows the same rules: an optional record name that must be
// its own, fields in any order, an unknown, repeated or missing required field refused
// naming the field and the record, lists with an optional trailing comma, options as
// `None` or `Some(...)` (a bare value only under the text's `implicit_some` attribute),
// at most 128 levels of nesting, and nothing but blanks and comments after the record.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/error.hpp"
#include "content/scenery/edge.hpp"
#include "content/scenery/ground.hpp"
#include "content/scenery/lighting.hpp"
#include "content/scenery/looks.hpp"
#include "content/scenery/paint.hpp"
#include "content/scenery/pieces.hpp"
#include "content/scenery/placement.hpp"
#include "content/scenery/surroundings.hpp"
#include "content/scenery/walls.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

/// One arena's scenery as written.
struct Scenery {
    /// The ground textures in draw order; tile 0 is the base every corner starts as (required).
    std::vector<Tile> tiles;
    /// Side of one ground cell, metres (default 2).
    float cell_size = 2.0f;
    /// Half the side of the painted square, metres (required).
    float extent = 0.0f;
    /// The tile of every corner, one text per line of corners from the north; empty lays
    /// the ground by `paint` alone (default empty).
    std::vector<std::string> grid;
    /// Paint entries applied in order after the grid (required; may be empty).
    std::vector<Paint> paint;
    /// Share of ground cells drawn with a variant piece of their texture (default 0.25).
    float variations = 0.25f;
    /// Multiplies the ground's colour, up to 4 a channel (default (1, 1, 1)).
    Color ground_tint{1.0f, 1.0f, 1.0f};
    /// Whether the ground is drawn wet (default false).
    bool wet = false;
    /// Looks of the map's obstacles (default none).
    std::vector<ObstacleLook> obstacles;
    /// Looks of the map's floors (default none).
    std::vector<FloorLook> floors;
    /// The round edge wall, its rings and openings (default none).
    std::optional<Edge> edge;
    /// Walls along polylines, numbered by their place here (default none).
    std::vector<WallRun> walls;
    /// Walls round rooms of the map (default none).
    std::vector<Enclosure> enclosures;
    /// Models in the map's gates (default none).
    std::vector<GateLook> gates;
    /// Models at the teams' ready buttons (default none).
    std::vector<ReadyButtonLook> ready_buttons;
    /// Free-standing placed models, positions in the arena; the town's NPCs among them
    /// (default none).
    std::vector<Placement> props;
    /// Sharpened posts (default none).
    std::vector<Spike> spikes;
    /// Level tubes (default none).
    std::vector<Tube> tubes;
    /// Textures laid over shapes (default none).
    std::vector<Decal> decals;
    /// Water filling shapes (default none).
    std::vector<Pool> pools;
    /// Shafts of light (default none).
    std::vector<Shaft> shafts;
    /// Railings along lines (default none).
    std::vector<Railing> railings;
    /// Ledges along lines (default none).
    std::vector<Ledge> ledges;
    /// Sun, ambient light and fog (default `default_lighting`).
    Lighting lighting = default_lighting;
    /// The picture's colour grade (default none).
    std::optional<Grade> grade;
    /// The land beyond the painted square (default none: the world ends at its edge).
    std::optional<Outskirts> outskirts;
    /// Groups of models strewn over the land about the arena (default none).
    std::vector<Scatter> scatter;
    /// The sky dome's image (default none).
    std::optional<Sky> sky;
    /// Team colour of the scenery's own models, sRGB (default `default_team_color`).
    Color team_color = default_team_color;

    bool operator==(const Scenery&) const = default;
};

/// Reads a `Scenery` record (name `Scenery` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Scenery& out);

/// Reads the parenthesised fields of a `Scenery`, its name (if any) already read.
[[nodiscard]] ron::Result<Scenery> visit_scenery(ron::Reader& reader);

/// Reads one whole scenery text (nesting limit 128, extensions only by the text's own
/// attribute line). A failure is the parse error "failed to parse scenery: {}" with the
/// reader's line, column and message; nothing of the record is kept.
[[nodiscard]] std::expected<Scenery, ContentError> parse_scenery(std::string_view text);

}  // namespace vornhall::content::scenery
