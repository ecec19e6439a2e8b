#pragma once
// What lies on the ground where a trap or a ground area is: a trap's model and what plays
// on the enemy that springs it; an area's model, decal, dome, glow and tints.
//
//     "hunter.freezing_trap": (model: "war3.w3mod/.../undeadminecircle.mdx", scale: 1.1,
//         sprung: [(model: "war3.w3mod/doodads/cinematic/frosttrapup/frosttrapup.mdx",
//                   scale: 0.5)]),
//     "death_knight.anti_magic_zone": (no_circle: true,
//         dome: Some((color: (0.65, 0.35, 1.0), opacity: 0.35, size: 0.7))),
//
// Reading tests no bound: an area with neither model, decal nor dome reads, and its
// checks refuse it.

#include <optional>
#include <string>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/visuals/looks.hpp"

namespace vornhall::content::visuals {

/// How one trap looks; fields in declared order.
struct TrapVisuals {
    /// Asset path of the trap's model on the ground (required).
    std::string model;
    /// The model's scale (default 1).
    float scale = 1.0f;
    /// Colour multiplier of the model (default none).
    std::optional<Color> tint;
    /// Effects played on the enemy that springs it (default empty).
    std::vector<Effect> sprung;

    bool operator==(const TrapVisuals&) const = default;
};

/// A see-through dome over a ground area.
struct Dome {
    /// The dome's colour (required).
    Color color{};
    /// Its opacity (default 1).
    float opacity = 1.0f;
    /// Its radius as a share of the area's reach (default 1).
    float size = 1.0f;
    /// Asset path of a texture drawn over its surface (default none).
    std::optional<std::string> texture;

    bool operator==(const Dome&) const = default;
};

/// How one ground area looks; fields in declared order, none required.
struct AreaVisuals {
    /// Asset path of a model standing where the area lies (default none).
    std::optional<std::string> model;
    /// Asset path of a texture laid flat over the area (default none).
    std::optional<std::string> decal;
    /// The decal's opacity (default 1).
    float opacity = 1.0f;
    /// The model's scale (default 1).
    float scale = 1.0f;
    /// Colour multiplier of the area's look (default none).
    std::optional<Color> tint;
    /// Speed factor of the model's Birth sequence (default 1).
    float birth_speed = 1.0f;
    /// A gateway's colour multiplier of the model at its near end (default none).
    std::optional<Color> near_tint;
    /// The faint team-coloured circle is not drawn under it (default false).
    bool no_circle = false;
    /// Colour of the glow it throws about it while it lasts (default none).
    std::optional<Color> light;
    /// A dome over the area (default none).
    std::optional<Dome> dome;

    bool operator==(const AreaVisuals&) const = default;
};

/// Reads a `TrapVisuals` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, TrapVisuals& out);
/// Writes a `TrapVisuals`.
void write_value(ron::Writer& writer, const TrapVisuals& value);
/// Reads a `Dome` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Dome& out);
/// Writes a `Dome`.
void write_value(ron::Writer& writer, const Dome& value);
/// Reads an `AreaVisuals` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, AreaVisuals& out);
/// Writes an `AreaVisuals`.
void write_value(ron::Writer& writer, const AreaVisuals& value);

}  // namespace vornhall::content::visuals
