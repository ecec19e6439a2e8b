#pragma once
// The warm-up scene: before a match is shown, a hidden stage makes the renderer prepare what a
// match draws. An off-screen stage camera (128 × 128, render layer 7 only, the world camera's
// tone curve, bloom and samples as the player's settings ask); one whole arena scenery
// (Nagrand's); flat test surfaces in the blend modes the match's flat effects use; a grey
// floor block; and a hidden rehearsal of every unit, pet, aura, glow, effect and trap model
// that the content and the visuals can show. A small note reads "Preparing the arena…" while
// it lasts. The warm-up's systems show the pieces to the stage camera and end it.

#include <optional>
#include <string_view>

#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/play/shared/warm_up_stage.hpp"
#include "client/settings/settings.hpp"
#include "client/wc3/format/manifest.hpp"
#include "content/pack/pack.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::scenery {

/// The stage camera's target side, pixels.
inline constexpr std::uint32_t stage_target_size = 128;
/// The golem statue every warm-up rehearses.
inline constexpr std::string_view golem_statue_model =
    "war3.w3mod/units/creeps/golemstatue/golemstatue.mdx";
/// Most classes rehearsed.
inline constexpr std::size_t most_rehearsed_classes = 256;

/// What a warm-up reads.
struct WarmUpInputs {
    const content::Pack& pack;
    const content::visuals::Visuals& visuals;
    const Graphics& graphics;
    /// None while the asset manifest loads: then nothing happens.
    const wc3::ManifestAsset* manifest = nullptr;
    const asset::AssetServer& server;
    render::RenderWorld& world;
    const asset::Assets<render::Image>& images;
    render::LoadedImages& loaded;
    /// The clock's elapsed seconds.
    float now = 0.0f;
    /// The text of the arena scenery built on the stage (Nagrand's).
    std::string_view scenery_text;
};

/// Builds the stage and starts `warm_up` afresh; does nothing while the manifest loads.
void spawn_warm_up_scene(ecs::Commands& cmds, warm_up::WarmUp& warm_up, const WarmUpInputs& inputs);

}  // namespace vornhall::play::scenery
