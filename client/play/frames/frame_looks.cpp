/*
 * Works out the look of each unit frame and writes it into the UI nodes. update_frame_looks and
 * link_control_overlays build a FrameView from the session, the target and the focus, resolve each
 * component's subject to a unit, then write images, colours or the overlay's unit; without a
 * session they change nothing. fit_frame_names needs no session: it takes the measured width of
 * the laid-out text, asks fit_name for a shorter cut and remembers the count in WantedName::kept.
 * A long name may therefore need several layouts before it settles.
 */
#include "client/play/frames/frame_looks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "client/online/net_state.hpp"
#include "client/play/control/control.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

/// The Unicode scalar values of a UTF-8 text: the byte offset where each starts.
std::vector<std::size_t> scalar_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and start nothing, so the two bytes C3
        // A9 give a single start at 0.
        if ((static_cast<unsigned char>(text[i]) & 0xc0u) != 0x80u) {
            starts.push_back(i);
        }
    }
    return starts;
}

/// Decodes the scalar value starting at `at`.
char32_t scalar_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80u) {
        return lead;
    }
    const int extra = lead >= 0xf0u ? 3 : lead >= 0xe0u ? 2 : 1;
    // Masks the length bits off the lead byte. For E2 80 89 extra is 2 and the mask 0x0f, so value
    // goes 0x2, 0x80, 0x2009.
    char32_t value = lead & (0x3fu >> extra);
    // The size check ends the loop early when the text stops in the middle of a character.
    for (int i = 1; i <= extra && at + i < text.size(); ++i) {
        value = (value << 6) | (byte(at + i) & 0x3fu);
    }
    return value;
}

// The code points with the Unicode White_Space property. Zero-width characters such as U+200B are
// not among them and survive the trimming in fit_name.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}

// Null when the pack, the entry or its class id is absent, so callers can pass lookups straight in
// and test only the result.
const content::ClassEntry* class_of(const content::Pack* pack,
                                    const protocol::RosterEntry* entry) {
    if (pack == nullptr || entry == nullptr || !entry->class_id) {
        return nullptr;
    }
    return content::find_class(*pack, *entry->class_id);
}

// Gives the default handle until the image is ready; update_frame_looks asks again on each run and
// so picks up the finished image later.
render::Handle<render::Image> image_or_default(const ImageAnswer& answer) {
    return answer.state == ArtState::Ready ? answer.image : render::Handle<render::Image>{};
}

// Tries the class first, then the dummy for an entry with neither class nor owner, then the pet
// visuals found through the owner. A case without an image ends in the default handle.
render::Handle<render::Image> portrait_of(const protocol::RosterEntry& entry,
                                          const content::Pack* pack,
                                          const content::visuals::Visuals* visuals,
                                          bool class_icons, Icons& icons,
                                          const IconSource* source,
                                          OptResMut<SharpImages>& sharp) {
    if (visuals == nullptr) {
        return {};
    }
    if (entry.class_id) {
        // A class id the pack does not know gets no image, even if the visuals might have one
        // under that id.
        if (class_of(pack, &entry) == nullptr) {
            return {};
        }
        if (class_icons) {
            return image_or_default(class_icon_image(icons, source, *visuals, *entry.class_id));
        }
        const ImageAnswer portrait =
            class_portrait_image(icons, source, *visuals, *entry.class_id, sharp_of(sharp));
        return image_or_default(portrait);
    }
    std::optional<std::string> path;
    if (!entry.owner) {
        path = visuals->dummy_portrait;
    } else if (const content::visuals::PetVisuals* pet =
                   content::visuals::pet_visuals(*visuals, entry.owner->value)) {
        path = pet->portrait;
    }
    return path ? image_or_default(load_cached_image(icons, source, *path))
                : render::Handle<render::Image>{};
}

}  // namespace

std::optional<FittedName> fit_name(std::string_view wanted, std::optional<std::size_t> kept,
                                   float room, float width) {
    // Written as a negation so that a NaN room also counts as no room. The half pixel is slack for
    // rounding: a width of 100.4 in a room of 100 is left uncut.
    if (!(room > 0.0f) || room + 0.5f >= width) {
        return std::nullopt;
    }
    const std::vector<std::size_t> starts = scalar_starts(wanted);
    const std::size_t count = starts.size();
    // The ellipsis counts as one more character in the measured width. The lower bound of 1 keeps
    // an empty name from dividing by zero below.
    const std::size_t shown = std::max<std::size_t>(kept ? *kept + 1 : count, 1);
    const float average = width / static_cast<float>(shown);
    const double ratio = std::floor(static_cast<double>(room) / static_cast<double>(average));
    // Converting a double beyond the range of size_t is undefined, so huge ratios are capped
    // before the cast.
    const std::size_t fit =
        ratio >= 1.8e19 ? SIZE_MAX : ratio > 0.0 ? static_cast<std::size_t>(ratio) : 0;
    const std::size_t n = kept ? *kept : count;
    // One place is reserved for the ellipsis, and the result stays below the previous count, so
    // repeated passes shrink the name down to one character at the least. With 20 characters,
    // width 200 and room 120, the average is 10, fit is 12 and keep is 11. If those 11 and the
    // ellipsis then measure 130, fit is 11 and keep becomes 10.
    const std::size_t keep =
        fit < 2 ? 1 : std::min(fit - 1, std::max<std::size_t>(n, 2) - 1);
    std::size_t end = keep < count ? starts[keep] : wanted.size();
    // NOTE: trailing white space goes before the ellipsis.
    std::size_t last = std::min(keep, count);
    // Walks back over whole characters: "Al Bo" with keep 3 would end in a space, so end drops
    // from 3 to 2 and the result is "Al" plus the ellipsis.
    while (last > 0 && is_white_space(scalar_at(wanted, starts[last - 1]))) {
        end = starts[last - 1];
        --last;
    }
    return FittedName{std::string(wanted.substr(0, end)) + "\u2026", keep};
}

// Weighs the channels by perceived brightness and ignores alpha. Yellow (1, 1, 0) gives 0.886 and
// is light; pure green gives 0.587 and is not.
bool is_light_banner(ui::Color color) noexcept {
    return 0.299f * color.r + 0.587f * color.g + 0.114f * color.b > 0.6f;
}

// Cuts further but never lengthens: when fit_name finds that the text fits, both text and kept
// stay as they are. kept must describe the text that was laid out, or the average width comes out
// wrong.
void fit_frame_names(Query<ui::Text&, WantedName&, const ui::ComputedNode&,
                           const ui::TextLayoutInfo&, const Parent&, const NameRoom*>
                         names,
                     Query<const ui::ComputedNode&, With<FrameBanner>> banners) {
    for (auto [text, wanted, node, layout, parent, name_room] : names) {
        float room = 0.0f;
        if (name_room != nullptr) {
            // NameRoom is in logical pixels while the layout width is physical: 100 logical at an
            // inverse scale of 0.5 make 200. The lower bound avoids a division by zero.
            room = name_room->width / std::max(node.inverse_scale_factor, 1e-6f);
        } else if (auto banner = banners.get(parent.entity)) {
            const ui::ComputedNode& box = *banner;
            // Borders, padding and scrollbar take their share of the banner's box, so only the
            // inner width is room for the name.
            room = box.size.x - box.border.left - box.border.right - box.padding.left -
                   box.padding.right - box.scrollbar_size.x;
        } else {
            continue;
        }
        const std::optional<FittedName> fitted =
            fit_name(wanted.get().text, wanted.get().kept, room, layout.size.x);
        if (!fitted) {
            continue;
        }
        text.set_if_neq(ui::Text{fitted->text});
        if (wanted.get().kept != fitted->kept) {
            wanted->kept = fitted->kept;
        }
    }
}

// Each of the three loops skips a subject without a unit record, which leaves that node with its
// last look.
void update_frame_looks(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                        FrameArt art, FrameLookWidgets widgets) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    const content::Pack* pack =
        art.content && art.content->pack ? art.content->pack.get() : nullptr;
    const bool class_icons = art.settings && art.settings->interface.class_icons;
    // NOTE: the image cache is a memo nobody watches.
    Icons& cache = art.icons.bypass_change_detection();

    for (auto [portrait, image] : widgets.portraits) {
        const protocol::UnitState* unit = view.unit_of(portrait.subject);
        if (unit == nullptr) {
            continue;
        }
        const protocol::RosterEntry* entry = view.entry(unit->id);
        // A unit missing from the roster wants the default handle, which replaces a portrait left
        // over from an earlier unit.
        const render::Handle<render::Image> wanted =
            entry != nullptr ? portrait_of(*entry, pack, as_pointer(art.visuals), class_icons,
                                           cache, as_pointer(art.source), art.sharp)
                             : render::Handle<render::Image>{};
        if (!shows_image(art.sharp ? &art.sharp.get() : nullptr, image.get().image, wanted)) {
            image->image = wanted;
        }
        const ui::Color tint = unit->health > 0 ? ui::white : look_colors::dead_tint;
        if (image.get().color != tint) {
            image->color = tint;
        }
    }

    const std::optional<std::uint8_t> reference = view.reference_team();
    for (auto [banner, background] : widgets.banners) {
        const protocol::UnitState* unit = view.unit_of(banner.subject);
        if (unit == nullptr) {
            continue;
        }
        const protocol::RosterEntry* entry = view.entry(unit->id);
        ui::Color color;
        // A known class decides the colour before anything else, so the own-unit and team colours
        // serve units without one.
        if (const content::ClassEntry* found = class_of(pack, entry)) {
            color = scoreboard::class_color(as_pointer(art.colors), found->id);
            color.a = 0.92f;
        } else if (view.own && *view.own == unit->id) {
            color = look_colors::own_banner;
        } else {
            const std::optional<std::uint8_t> team =
                entry != nullptr ? std::optional(entry->team) : std::nullopt;
            // Compares optionals, so two unset teams count as friendly, while a unit without an
            // entry is hostile once a reference team exists.
            color = team == reference ? look_colors::friendly_banner : look_colors::hostile_banner;
        }
        background.set_if_neq(ui::BackgroundColor{color});
    }

    for (auto [name, text_color, shadow] : widgets.names) {
        const protocol::UnitState* unit = view.unit_of(name.subject);
        if (unit == nullptr) {
            continue;
        }
        const FrameKind kind = name.subject.kind;
        bool is_light = false;
        // Party and Zizor names stay white with the dark shadow whatever the class colour. So do
        // names without a known class, whose fixed banner colours are all well below the luma
        // limit (the friendly one is about 0.28).
        if (kind != FrameKind::Party && kind != FrameKind::Zizor) {
            if (const content::ClassEntry* found = class_of(pack, view.entry(unit->id))) {
                is_light =
                    is_light_banner(scoreboard::class_color(as_pointer(art.colors), found->id));
            }
        }
        const ui::Color color = is_light ? look_colors::light_banner_text : ui::white;
        const ui::Color shade = is_light ? ui::transparent : look_colors::dark_banner_shadow;
        text_color.set_if_neq(ui::TextColor{color});
        if (shadow.get().color != shade) {
            shadow->color = shade;
        }
    }
}

// Looks for the overlay among the portrait's direct children. A subject that resolves to nothing
// is written too, which clears the overlay's unit instead of leaving it on the previous one.
void link_control_overlays(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                           Query<const FramePortrait&, const Children&> portraits,
                           Query<ControlOverlay&> overlays) {
    const session::GameSession* session = session_of(*net);
    if (session == nullptr) {
        return;
    }
    const FrameView view = frame_view(session, target->unit, focus->unit);
    for (auto [portrait, children] : portraits) {
        const std::optional<std::uint16_t> unit = view.resolve(portrait.subject);
        for (Entity child : children) {
            if (auto overlay = overlays.get(child)) {
                (*overlay).set_if_neq(ControlOverlay{unit});
            }
        }
    }
}

}  // namespace vornhall::play
