#pragma once
// The model viewer: the program's mode for looking at the heroes' models, their sequences,
// bows and form looks, and at five spell effects, with no server and no game. The plugin
// builds a lit stage, shows the hero roster or one spell showcase at a time and drives it
// from the keyboard and the wheel, with the keys listed in a text overlay.
//
// Sections: plugin · resources · components

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/render/render_world.hpp"

#include "client/viewer/showcase.hpp"
#include "client/wc3/effects/body_glow.hpp"

namespace vornhall::viewer {

// --- Plugin ---

/// The viewer mode's only plugin: its resources, the stage and every viewer system.
struct ViewerPlugin {
    void build(ecs::App& app) const;
};

/// The stage's background colour, sRGB (0.05, 0.06, 0.08).
[[nodiscard]] glm::vec4 stage_clear_color();

/// Startup: spawns the camera, the sun, the ambient light, the ground disc and four pillars.
void set_up_scene(ecs::Commands cmds, ecs::ResMut<render::RenderWorld> world);

// --- Resources ---

/// The roster index of the selected hero, 0 to 9 (resource).
struct Selection {
    std::uint64_t index = 0;
    bool operator==(const Selection&) const = default;
};

/// Which page the viewer shows.
enum class PageKind : std::uint64_t { Heroes = 0, Spell = 1 };

/// The page shown: the hero roster, or one spell showcase (resource).
struct Page {
    PageKind kind = PageKind::Heroes;
    /// The showcase, 0 to 4 (Frost Nova to Storm Bolt); 0 on the Heroes page.
    std::uint64_t showcase = 0;
    [[nodiscard]] static Page heroes() noexcept { return {}; }
    [[nodiscard]] static Page spell(std::uint64_t showcase) noexcept {
        return {PageKind::Spell, showcase};
    }
    bool operator==(const Page&) const = default;
};

/// How the heroes bow (resource).
struct Stiff {
    /// A bow starts from the rest pose instead of the stand (default false).
    bool rest_pose = false;
    /// A bowing hero stays down until this is cleared (default false).
    bool stay_down = false;
    bool operator==(const Stiff&) const = default;
};

/// The camera's place around its target (resource).
struct Framing {
    /// Metres from the camera to its target (default 9).
    float distance = 9.0f;
    /// Degrees above the horizontal (default 56).
    float elevation = 56.0f;
    bool operator==(const Framing&) const = default;
};

/// Whether the camera frames the selected hero up close (resource).
struct CloseUp {
    bool is_on = false;
    bool operator==(const CloseUp&) const = default;
};

/// One form aura's look on a hero's model.
struct Look {
    /// Colour multiplier; none leaves the model's own colours.
    std::optional<glm::vec3> tint;
    /// Glow settings (its `fade` unused); none gives no glow.
    std::optional<wc3::BodyGlow> body_glow;
    /// The product of the aura's scale modifiers; 1 without any.
    float scale = 1.0f;
    bool operator==(const Look&) const = default;
};

/// The form look put on every roster hero (resource).
struct FormLook {
    /// Index into `form_names`; none shows the heroes' own look.
    std::optional<std::size_t> shown;
    /// The looks of the three forms, in form order; none until the forms system builds them
    /// on its first run, empty when that build failed.
    std::optional<std::vector<Look>> looks;
    bool operator==(const FormLook&) const = default;
};

// --- Components ---

/// A roster hero and its place in the roster, 0 to 9 (component).
struct Displayed {
    std::uint64_t index = 0;
    bool operator==(const Displayed&) const = default;
};

/// Marks the one text entity that shows the keys and the model list (component, no data).
struct Overlay {
    bool operator==(const Overlay&) const = default;
};

}  // namespace vornhall::viewer
