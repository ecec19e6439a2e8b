#pragma once
// Interface elements that fade in and out with their visibility. A feature puts `Appear` on
// the root of a panel, prompt, toast, tooltip, banner or alert and from then on only sets that
// root's visibility: shown, the element fades in while it grows or slides into place; hidden,
// it stays visible while it fades out and only then becomes hidden. The fade reaches every
// colour of the root and its descendants (backgrounds, images, texts, text shadows, borders)
// and gives each colour its own alpha back when the animation ends.
//
//     cmds.spawn(panel, Appear::scale(0.97f, 0.12f, 0.08f), Visibility{Mode::Hidden});
//     ...
//     visibility.set_if_neq(Visibility{Mode::Inherited});   // pops in over 0.12 s
//
// An element spawned visible fades in from its first frame. One spawned hidden settles unseen,
// so its first showing is immediate and later showings animate. The animation runs on the
// real-time clock, so it keeps its speed while the game clock is paused or scaled.

#include <cstdint>
#include <optional>
#include <tuple>
#include <variant>

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::toolkit {

/// Adds the appear chain to PostUpdate, before the visibility propagation and the UI layout.
struct AppearPlugin {
    void build(ecs::App& app) const;
};

/// The appear chain's set (PostUpdate). After it, every `Appear` element's visibility, colours,
/// transform and display mode are this frame's.
enum class AppearSystems : std::uint8_t { Animate };

// --- Components ---

namespace appear_kind {
/// Drawn at scale `from` when hidden and at scale 1 when shown.
struct Scale {
    float from = 1.0f;
    bool operator==(const Scale&) const = default;
};
/// Drawn `offset` logical pixels lower when hidden and in its place when shown.
struct Slide {
    float offset = 0.0f;
    bool operator==(const Slide&) const = default;
};
/// Only fades; the transform is not touched.
struct Fade {
    bool operator==(const Fade&) const = default;
};
}  // namespace appear_kind

/// How an element moves while it fades (tags 0, 1, 2 in this order).
using AppearKind = std::variant<appear_kind::Scale, appear_kind::Slide, appear_kind::Fade>;

/// The fade of an interface subtree when its root's visibility changes (on the root).
struct Appear {
    using Requires = std::tuple<transform::Visibility>;
    using Mode = transform::Visibility::Mode;

    AppearKind kind = appear_kind::Fade{};
    /// Seconds to appear; 0 or less: at once.
    float fade_in = 0.0f;
    /// Seconds to disappear; 0 or less: at once.
    float fade_out = 0.0f;
    /// 0 hidden to 1 fully shown.
    float progress = 0.0f;
    /// Appearing or shown (false: disappearing or hidden).
    bool shown = true;
    /// The appearing has finished and the colours and transform are restored.
    bool settled = false;
    /// The visibility the element is shown with (Inherited or Visible).
    Mode show_as = Mode::Inherited;
    /// The visibility value the appear chain wrote itself; the next observed change to that
    /// value is taken for its own (none otherwise).
    std::optional<Mode> own_write;

    /// Grows from `from` to full size while fading in.
    [[nodiscard]] static Appear scale(float from, float fade_in, float fade_out) noexcept {
        return Appear::of(appear_kind::Scale{from}, fade_in, fade_out);
    }
    /// Rises `offset` pixels into place while fading in.
    [[nodiscard]] static Appear slide(float offset, float fade_in, float fade_out) noexcept {
        return Appear::of(appear_kind::Slide{offset}, fade_in, fade_out);
    }
    /// Only fades.
    [[nodiscard]] static Appear fade(float fade_in, float fade_out) noexcept {
        return Appear::of(appear_kind::Fade{}, fade_in, fade_out);
    }
    /// A new element of `kind` with these times.
    [[nodiscard]] static Appear of(AppearKind kind, float fade_in, float fade_out) noexcept {
        Appear made;
        made.kind = kind;
        made.fade_in = fade_in;
        made.fade_out = fade_out;
        return made;
    }
    /// Starts the fade-in again from nothing: progress 0, appearing, not settled.
    void restart() noexcept {
        progress = 0.0f;
        shown = true;
        settled = false;
    }
    bool operator==(const Appear&) const = default;
};

/// The fade dialog windows share (the game menu's window, the Solo Shuffle's leave prompt):
/// they grow from 96 % over 0.15 s and go in 0.1 s.
[[nodiscard]] inline Appear dialog_appear() noexcept { return Appear::scale(0.96f, 0.15f, 0.1f); }

/// `appear` for an element spawned hidden that animates from its first showing on; spawned
/// as appearing, it would settle unseen and pop up at once the first time it is shown.
[[nodiscard]] inline Appear animated_from_hidden(Appear appear) noexcept {
    appear.shown = false;
    return appear;
}

/// Shows (`is_wanted`) or hides the root of an appearing element through its visibility,
/// written only when it must change: hiding leaves a running fade-out alone; showing while it
/// fades out takes the other visible value so that the fade-in starts over.
void show_appearing(ecs::Mut<transform::Visibility>& visibility, const Appear* appear,
                    bool is_wanted);

/// One colour of a faded entity: whether it was faded, its own alpha, and the alpha the fade
/// wrote last.
struct FadedSlot {
    bool recorded = false;
    float base = 1.0f;
    float written = 1.0f;
    bool operator==(const FadedSlot&) const = default;
};

/// On each entity of a subtree while its fade runs: its five colours' records.
struct Faded {
    /// `ui::BackgroundColor`.
    FadedSlot background;
    /// `ui::ImageNode`'s tint.
    FadedSlot image;
    /// `ui::TextColor`.
    FadedSlot text;
    /// `ui::TextShadow`'s colour.
    FadedSlot shadow;
    /// `ui::BorderColor`, all four sides as one (read from the top side).
    FadedSlot border;
    bool operator==(const Faded&) const = default;
};

/// On a hidden element that shrinks when hidden (`Scale` from below 1): the display mode it
/// had before it gave up its place in the layout.
struct LaidOut {
    ui::Display display = ui::Display::Flex;
    bool operator==(const LaidOut&) const = default;
};

// --- Restoring colours ---

/// The colours of an entity and its fade records, each optional.
using FadedColors = ecs::Query<ui::BackgroundColor*, ui::ImageNode*, ui::TextColor*,
                               ui::TextShadow*, ui::BorderColor*, Faded*>;

/// Colours closer than this to the alpha the fade wrote still count as the fade's.
inline constexpr float faded_alpha_tolerance = 0.0001f;

/// Gives the colours of `root` and of its descendants their own alphas back and queues the
/// removal of their `Faded`. A colour whose alpha moved more than `faded_alpha_tolerance`
/// from what the fade wrote (or is NaN) was changed by its owner and keeps its alpha; a border
/// takes its top side's result on all four sides. Every colour present is written, changed or
/// not. Entities without `Faded` are left alone.
void restore_faded_colors(ecs::Entity root, const ecs::Hierarchy& hierarchy, FadedColors& colors,
                          ecs::Commands& cmds);

}  // namespace vornhall::toolkit
