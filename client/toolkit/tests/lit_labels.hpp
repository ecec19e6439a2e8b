#pragma once
// How well the labels of lit carved buttons (the selected tab or option, a chosen card) stand
// out in a drawn picture, read from its pixels: behind each label the median of its box, the
// label's own fill the box's lightest pixels for a light label (its darkest for a dark one),
// and the contrast ratio of the two. A lit button's edge, where its light's rim runs, is also
// held against its unlit neighbours', so the selected one still shows as selected. A greyed
// button is out of use, and a light whose art has not arrived is not drawn: both are left out.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/art/rules.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/contrast.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::toolkit::test {

/// The carved button's art as the development pack draws it (the art the program shows when
/// no other pack is installed); a path it cannot place is left out, so it shows its plain look.
inline std::vector<StandInArt> development_carved_art() {
    std::vector<StandInArt> out;
    for (std::string_view path :
         {carved_art::background, carved_art::highlight, carved_art::border}) {
        const std::optional<art::Placeholder> placed = art::place(path);
        if (const auto* texture =
                placed ? std::get_if<art::TexturePlaceholder>(&*placed) : nullptr) {
            out.push_back({path, art::draw_texture(texture->recipe)});
        }
    }
    return out;
}

/// How many carved buttons' lights wear their art (an image, not the plain look).
inline std::size_t lights_in_art(ecs::World& world) {
    std::size_t n = 0;
    for (auto [light, skin] : world.query<ecs::Entity, const Skin&>()) {
        n += world.has<LitGlow>(light) && world.has<ui::ImageNode>(light) ? 1 : 0;
    }
    return n;
}

/// A label of a carved button as drawn.
struct DrawnLabel {
    std::string text;
    bool lit = false;
    /// The median of the label's box.
    ui::Color ground;
    /// The label's fill as drawn.
    ui::Color fill;
    float ratio = 1.0f;
    /// The mean luminance of a band just inside the button's edge, where its light's rim is.
    float rim = 0.0f;
    /// What holds the button (its row of tabs or options).
    ecs::Entity row;
};


/// The colour of the pixel at (`x`, `y`) of an RGBA8 picture.
inline ui::Color pixel_at(const render::Image& picture, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &(*picture.data)[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    return ui::srgba(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
}

/// The mean relative luminance of the band of `picture` inside `rect` (physical pixels) from
/// `inset` to `inset` + `width` pixels in from its edges.
inline float band_luminance(const render::Image& picture, ui::Rect rect, float inset,
                            float width) {
    const ui::Rect outer{rect.min + inset, rect.max - inset};
    const ui::Rect inner{outer.min + width, outer.max - width};
    const auto x0 = static_cast<std::uint32_t>(std::clamp(outer.min.x, 0.0f, float(picture.width)));
    const auto x1 = static_cast<std::uint32_t>(std::clamp(outer.max.x, 0.0f, float(picture.width)));
    const auto y0 =
        static_cast<std::uint32_t>(std::clamp(outer.min.y, 0.0f, float(picture.height)));
    const auto y1 =
        static_cast<std::uint32_t>(std::clamp(outer.max.y, 0.0f, float(picture.height)));
    double sum = 0.0;
    std::size_t n = 0;
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            const glm::vec2 at{float(x) + 0.5f, float(y) + 0.5f};
            if (at.x > inner.min.x && at.x < inner.max.x && at.y > inner.min.y &&
                at.y < inner.max.y) {
                continue;
            }
            sum += relative_luminance(pixel_at(picture, x, y));
            ++n;
        }
    }
    return n == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(n));
}

/// Reads the box `rect` (physical pixels) of a label whose own colour is `own`.
inline DrawnLabel read_label(const render::Image& picture, ui::Rect rect, ui::Color own) {
    std::vector<ui::Color> pixels;
    const auto x0 = static_cast<std::uint32_t>(std::clamp(rect.min.x, 0.0f, float(picture.width)));
    const auto x1 = static_cast<std::uint32_t>(std::clamp(rect.max.x, 0.0f, float(picture.width)));
    const auto y0 = static_cast<std::uint32_t>(std::clamp(rect.min.y, 0.0f, float(picture.height)));
    const auto y1 =
        static_cast<std::uint32_t>(std::clamp(rect.max.y, 0.0f, float(picture.height)));
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            pixels.push_back(pixel_at(picture, x, y));
        }
    }
    DrawnLabel drawn;
    if (pixels.empty()) {
        return drawn;
    }
    std::ranges::sort(pixels, {}, [](ui::Color c) { return relative_luminance(c); });
    drawn.ground = pixels[pixels.size() / 2];
    // NOTE: a hundredth of the box from its end is well inside the glyphs' strokes, past the
    // few pixels of a stray edge; the shadow lies at the other end for a light label.
    const std::size_t in = pixels.size() / 100;
    const bool light = relative_luminance(own) > relative_luminance(drawn.ground);
    drawn.fill = light ? pixels[pixels.size() - 1 - in] : pixels[in];
    drawn.ratio = contrast_ratio(drawn.fill, drawn.ground);
    return drawn;
}

/// Every label of a shown carved button in `picture`, drawn from `world`'s last layout: the
/// texts among the button's children.
inline std::vector<DrawnLabel> carved_labels(ecs::World& world, const render::Image& picture) {
    std::vector<DrawnLabel> out;
    for (auto [button, carved, children] :
         world.query<ecs::Entity, const Carved&, const ecs::Children&>()) {
        // NOTE: a greyed button is out of use; its label is dimmed on purpose.
        if (const auto* use = world.get<UiButton>(button); use != nullptr && use->disabled) {
            continue;
        }
        // NOTE: a light whose art is still on its way is not drawn yet; nothing to read.
        const bool light_drawn = std::ranges::any_of(children, [&](ecs::Entity part) {
            return world.has<LitGlow>(part) && world.has<Worn>(part);
        });
        if (carved.lit && !light_drawn) {
            continue;
        }
        for (ecs::Entity child : children) {
            const auto* text = world.get<ui::Text>(child);
            const auto* node = world.get<ui::ComputedNode>(child);
            const auto* colour = world.get<ui::TextColor>(child);
            if (text == nullptr || node == nullptr || colour == nullptr || text->value.empty() ||
                !node->is_visible || node->size.x < 1.0f) {
                continue;
            }
            ui::Rect rect = node->rect();
            if (node->clip) {
                rect = rect.intersect(*node->clip);
            }
            if (rect.is_empty()) {
                continue;
            }
            DrawnLabel drawn = read_label(picture, rect, colour->color);
            drawn.text = text->value;
            if (const auto* box = world.get<ui::ComputedNode>(button)) {
                // NOTE: the light lies 3 px inside the button; its rim runs along that edge.
                drawn.rim = band_luminance(picture, box->rect(), 3.0f, 3.0f);
            }
            if (const auto* parent = world.get<ecs::Parent>(button)) {
                drawn.row = parent->entity;
            }
            drawn.lit = carved.lit;
            out.push_back(std::move(drawn));
        }
    }
    return out;
}

/// The contrast every lit label keeps against what is drawn behind it.
inline constexpr float lit_label_contrast = 4.5f;
/// How much brighter a lit button is along its edge than an unlit one, at the least.
inline constexpr float lit_rim_lift = 1.5f;

/// Whether every lit carved label of `picture` (at least `at_least` of them) stands out by
/// `lit_label_contrast`, and its button's rim is brighter than its unlit neighbours' (in the
/// same row) by `lit_rim_lift`. Texts listed in `kept` are left out: ones whose own colour
/// and ground the screen is held to, said where the test calls this.
inline ::testing::AssertionResult lit_labels_stand_out(ecs::World& world,
                                                       const render::Image& picture,
                                                       std::size_t at_least,
                                                       std::vector<std::string> kept = {}) {
    const std::vector<DrawnLabel> labels = carved_labels(world, picture);
    std::size_t lit = 0;
    std::string faults;
    for (const DrawnLabel& label : labels) {
        if (!label.lit || std::ranges::find(kept, label.text) != kept.end()) {
            continue;
        }
        ++lit;
        if (label.ratio < lit_label_contrast) {
            faults += "\n  \"" + label.text + "\" stands out " + std::to_string(label.ratio) +
                      " to 1 from its ground";
        }
        std::vector<float> unlit;
        for (const DrawnLabel& other : labels) {
            if (!other.lit && other.row == label.row) {
                unlit.push_back(other.rim);
            }
        }
        if (unlit.empty()) {
            continue;
        }
        std::ranges::sort(unlit);
        const float lift = (label.rim + 0.05f) / (unlit[unlit.size() / 2] + 0.05f);
        if (lift < lit_rim_lift) {
            faults += "\n  \"" + label.text + "\"'s button is lit only " + std::to_string(lift) +
                      " times as bright along its edge as its unlit neighbours";
        }
    }
    if (lit < at_least) {
        faults += "\n  " + std::to_string(lit) + " lit labels shown, " +
                  std::to_string(at_least) + " expected";
    }
    if (!faults.empty()) {
        return ::testing::AssertionFailure() << faults;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vornhall::toolkit::test
