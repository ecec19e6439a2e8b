#pragma once
// The components that mark the nodes of a unit frame, placed by the frame tree and the frame
// body builders and kept up to date by the frame systems. Each names its unit by the frame's
// subject; cells of a row add their index. Also the target container's place, which the frame
// tree gives it and the target frames' placing moves from.
//
// Index: Roots and rows · Body · Utilities · Pet bar · Combo points and runes · Auras

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/entity.hpp"

#include "client/play/shared/frame_subject.hpp"

namespace vornhall::play {

// --- Roots and rows ---

namespace frame_containers {
/// How far the target frame's container (and the focus frame's) stands right of the window's
/// middle (logical px), before the target frames move nearer to clear a panel beside them.
inline constexpr float target_margin = 150.0f;
}  // namespace frame_containers

/// On each frame root: the frame's subject. The root also carries its visibility (hidden at
/// build) and the UI layer's hover state.
struct FrameRoot {
    FrameSubject subject;
    bool operator==(const FrameRoot&) const = default;
};

/// On a frame's cast bar root: the frame whose unit's casts it shows.
struct FrameCast {
    FrameSubject subject;
    bool operator==(const FrameCast&) const = default;
};

// --- Body ---

/// On the portrait image.
struct FramePortrait {
    FrameSubject subject;
    bool operator==(const FramePortrait&) const = default;
};

/// On the banner behind the name (its laid-out size gives the name its room).
struct FrameBanner {
    FrameSubject subject;
    bool operator==(const FrameBanner&) const = default;
};

/// On the name text.
struct FrameName {
    FrameSubject subject;
    bool operator==(const FrameName&) const = default;
};

/// On a name text: the name the frame wants to show and how much of it fits.
struct WantedName {
    /// Characters shown before the ellipsis; none while the whole text is shown.
    std::optional<std::size_t> kept;
    /// The full wanted text.
    std::string text;
    bool operator==(const WantedName&) const = default;
};

/// On a name text that sits on no banner: its room in logical pixels.
struct NameRoom {
    float width = 0.0f;
    bool operator==(const NameRoom&) const = default;
};

/// On the spec text of teammate and enemy frames.
struct FrameSpec {
    FrameSubject subject;
    bool operator==(const FrameSpec&) const = default;
};

/// On the health bar's fill.
struct FrameHealth {
    FrameSubject subject;
    bool operator==(const FrameHealth&) const = default;
};

/// On a health or resource fill: the unit it showed last, so a fill that moves to another
/// unit jumps to its value instead of easing.
struct FillUnit {
    std::optional<std::uint16_t> unit;
    bool operator==(const FillUnit&) const = default;
};

/// On the health text.
struct FrameHealthText {
    FrameSubject subject;
    bool operator==(const FrameHealthText&) const = default;
};

/// On the resource bar's fill.
struct FrameResource {
    FrameSubject subject;
    bool operator==(const FrameResource&) const = default;
};

/// On the resource bar's track.
struct FrameResourceTrack {
    FrameSubject subject;
    bool operator==(const FrameResourceTrack&) const = default;
};

/// On the resource text.
struct FrameResourceText {
    FrameSubject subject;
    bool operator==(const FrameResourceText&) const = default;
};

/// On the shade laid over the whole body.
struct FrameShade {
    FrameSubject subject;
    /// The target for which the frame last flashed.
    std::optional<std::uint16_t> flashed_for;
    /// The shade's opacity, easing toward its goal.
    float level = 0.0f;
    /// The target flash, from 1 down to 0.
    float flash = 0.0f;
    bool operator==(const FrameShade&) const = default;
};

/// On the shade's label.
struct FrameShadeLabel {
    FrameSubject subject;
    bool operator==(const FrameShadeLabel&) const = default;
};

/// On the ring that marks the current target's frame.
struct FrameRing {
    FrameSubject subject;
    bool operator==(const FrameRing&) const = default;
};

/// On an outline text: the text node it copies (its text and font size).
struct OutlineOf {
    ecs::Entity source;
    bool operator==(const OutlineOf&) const = default;
};

// --- Utilities ---

/// On a utility cell beside a teammate or enemy frame.
struct FrameUtility {
    FrameSubject subject;
    std::size_t slot = 0;
    bool operator==(const FrameUtility&) const = default;
};

/// On a utility cell's cooldown sweep.
struct FrameUtilitySweep {
    FrameSubject subject;
    std::size_t slot = 0;
    bool operator==(const FrameUtilitySweep&) const = default;
};

/// On a utility cell's countdown text.
struct FrameUtilityTime {
    FrameSubject subject;
    std::size_t slot = 0;
    bool operator==(const FrameUtilityTime&) const = default;
};

// --- Pet bar ---

/// On the pet bar of a teammate or enemy frame.
struct PetBar {
    FrameSubject subject;
    bool operator==(const PetBar&) const = default;
};

/// On the pet bar's fill.
struct PetBarFill {
    FrameSubject subject;
    bool operator==(const PetBarFill&) const = default;
};

/// On the pet's name text.
struct PetBarName {
    FrameSubject subject;
    bool operator==(const PetBarName&) const = default;
};

// --- Combo points and runes ---

/// Marker of the target frame's combo-point row.
struct ComboRow {
    bool operator==(const ComboRow&) const = default;
};

/// On each combo pip: its index from 0.
struct ComboPip {
    std::size_t index = 0;
    bool operator==(const ComboPip&) const = default;
};

/// On each combo pip: how lit it is and its pop animation.
struct PipGlow {
    /// 0 to 1.
    float fill = 0.0f;
    /// Seconds left of the pop.
    float pop = 0.0f;
    bool operator==(const PipGlow&) const = default;
};

/// On a frame's rune row.
struct RuneRow {
    FrameSubject subject;
    bool operator==(const RuneRow&) const = default;
};

/// On each rune cell: the rune's index from 0.
struct RuneIcon {
    FrameSubject subject;
    std::size_t index = 0;
    bool operator==(const RuneIcon&) const = default;
};

/// On each rune cell's sweep overlay.
struct RuneSweep {
    FrameSubject subject;
    std::size_t index = 0;
    bool operator==(const RuneSweep&) const = default;
};

// --- Auras ---

/// On an aura row: its unit, whether it lists harmful auras, and how many cells it has.
struct AuraLine {
    FrameSubject subject;
    bool harmful = false;
    /// Cells spawned so far; only grows.
    std::size_t cells = 0;
    bool operator==(const AuraLine&) const = default;
};

/// On each aura cell: its row's unit and kind and its slot index from 0.
struct AuraIcon {
    FrameSubject subject;
    std::size_t slot = 0;
    bool harmful = false;
    bool operator==(const AuraIcon&) const = default;
};

/// On an aura cell's sweep overlay.
struct AuraSweep {
    FrameSubject subject;
    std::size_t slot = 0;
    bool harmful = false;
    bool operator==(const AuraSweep&) const = default;
};

/// On an aura cell's countdown text.
struct AuraTime {
    FrameSubject subject;
    std::size_t slot = 0;
    bool harmful = false;
    bool operator==(const AuraTime&) const = default;
};

/// On an aura cell's stack count text.
struct AuraStacks {
    FrameSubject subject;
    std::size_t slot = 0;
    bool harmful = false;
    bool operator==(const AuraStacks&) const = default;
};

/// On each aura cell: what it showed last frame and its pop animation.
struct AuraShown {
    bool is_shown = false;
    std::uint16_t aura = 0;
    /// Server tick at which the shown aura expires.
    std::uint32_t ends = 0;
    /// Seconds left of the pop.
    float pop = 0.0f;
    bool operator==(const AuraShown&) const = default;
};

}  // namespace vornhall::play
