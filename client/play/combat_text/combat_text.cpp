// The rules of floating combat text that need no world: which events give which texts, the
// drift sides, and the motion, fading and stacking of a text over its life.

#include "client/play/combat_text/combat_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "engine/core/log.hpp"

#include "content/pack/lookups.hpp"

namespace vornhall::play::combat_text {

namespace {

/// What an event says before its direction is decided.
struct Said {
    std::string text;
    ui::Color color;
    // Who the text credits and whom it is about; text_of compares these two with the viewer's
    // units to choose the direction.
    std::uint16_t source = 0;
    std::uint16_t target = 0;
    std::string suffix{};
    bool crit = false;
    bool from_aura = false;
    /// A hit with an amount (a pet's takes the pet colour).
    bool is_damage = false;
};

protocol::School school_of(const protocol::event::Damage& hit, const content::Pack& pack,
                           UnknownAuras& unknown);
std::optional<Said> said_by(const protocol::SimEvent& event, std::uint16_t own,
                            const content::Pack& pack, UnknownAuras& unknown);

}  // namespace

std::optional<std::uint16_t> blow_key(const protocol::SimEvent& event) {
    if (const auto* dodge = std::get_if<protocol::event::Dodge>(&event)) {
        return dodge->source;
    }
    if (const auto* hit = std::get_if<protocol::event::Damage>(&event)) {
        if (!hit->aura && hit->school == protocol::School::Physical) {
            return hit->source;
        }
    }
    return std::nullopt;
}

// Takes the words and colour from said_by, then decides the direction, size and pop. said_by runs
// before the direction and the switches are checked, so the one warning for an unknown aura can be
// spent on a hit that ends up showing nothing.
std::optional<TextLook> text_of(const protocol::SimEvent& event, const Viewer& viewer,
                                const content::Pack& pack, UnknownAuras& unknown) {
    std::optional<Said> said = said_by(event, viewer.own, pack, unknown);
    if (!said) {
        return std::nullopt;
    }
    bool incoming = false;
    float factor = 1.0f;
    const bool by_pet = std::ranges::find(viewer.pets, said->source) != viewer.pets.end();
    // The target is tested first, so something the player does to themselves, such as a self-heal
    // with source and target both `own`, counts as incoming and is shown once.
    if (said->target == viewer.own) {
        incoming = true;
    } else if (said->source == viewer.own) {
        incoming = false;
    } else if (by_pet) {
        factor = 0.8f;
        // A pet's heal keeps its green, and a fully absorbed pet hit keeps the plain colour,
        // because is_damage is set only for a nonzero amount.
        if (said->is_damage) {
            said->color = look::pet;
        }
    } else {
        return std::nullopt;
    }
    // Pet texts leave `incoming` false, so the outgoing switch governs them too.
    if (!(incoming ? viewer.incoming_numbers : viewer.outgoing_numbers)) {
        return std::nullopt;
    }
    TextLook made;
    made.text = std::move(said->text);
    made.suffix = std::move(said->suffix);
    made.color = said->color;
    made.incoming = incoming;
    made.target = said->target;
    made.crit = said->crit;
    made.from_aura = said->from_aura;
    // The factors multiply: a pet's critical aura tick is 26 × 1.5 × 0.8 × 0.8 = 24.96, an
    // incoming critical hit 24 × 1.5 = 36.
    made.font_size = (incoming ? 24.0f : 26.0f) * (said->crit ? 1.5f : 1.0f) *
                     (said->from_aura ? 0.8f : 1.0f) * factor;
    // These are the values scale_of returns at age 0, tested in the same order (critical, aura,
    // direction). Change both together, or the text jumps in size after it is spawned.
    made.pop = said->crit ? 2.4f : said->from_aura ? 1.0f : incoming ? 1.3f : 1.7f;
    return made;
}

float next_side(Sides& sides, std::uint16_t target) {
    static constexpr std::array<float, 3> steps{1.0f, 0.55f, 1.45f};
    // A unit seen for the first time starts at count 0. Halving the count picks the step and its
    // parity the sign: count 3 gives steps[1] negated, −0.55, and count 6 is back at +1.0.
    std::uint32_t& count = sides.counts[target];
    const float side = steps[(count / 2) % steps.size()];
    const bool is_odd = count % 2 == 1;
    ++count;
    return is_odd ? -side : side;
}

float lifetime(bool incoming, bool crit) noexcept {
    return (incoming ? motion::incoming_life : motion::outgoing_life) *
           (crit ? motion::crit_life : 1.0f);
}

// The late fade covers the last 22% of the life: an incoming, non-critical text lives 2 s, so at
// 1.78 s it is at (0.89 − 0.78) / 0.22 = 0.5. Taking the larger of the two fades means an early
// fade cannot make a text more opaque again.
float fade_of(const Floating& text) noexcept {
    const float life = lifetime(text.incoming, text.crit);
    const float late =
        std::clamp((text.age / life - motion::fade_start) / motion::fade_part, 0.0f, 1.0f);
    const float early =
        text.fade_from
            ? std::clamp((text.age - *text.fade_from) / motion::early_fade, 0.0f, 1.0f)
            : 0.0f;
    return std::max(late, early);
}

float ease(float u) noexcept {
    const float v = std::clamp(u, 0.0f, 1.0f);
    // The mean of the line and the quadratic ease-out: for 0.5 that is halfway between 0.5 and
    // 0.75, so 0.625.
    return v + 0.5f * ((1.0f - (1.0f - v) * (1.0f - v)) - v);
}

// The first component is the rise, the second the sideways drift, not screen x and y. An outgoing
// text halfway through its life has e = 0.625: risen 50, drifted 21.25 times its side.
glm::vec2 rise_and_drift(const Floating& text) noexcept {
    const float t = text.age / lifetime(text.incoming, text.crit);
    if (text.incoming) {
        return {motion::incoming_rise * t, 0.0f};
    }
    // NOTE: the outgoing ease is not clamped; texts go at the end of their life anyway.
    const float e = t + 0.5f * ((1.0f - (1.0f - t) * (1.0f - t)) - t);
    return {motion::outgoing_rise * e, text.side * motion::outgoing_drift * e};
}

// ease clamps its input, so once the pop time is over the scale stays at 1.
float scale_of(const Floating& text) noexcept {
    if (text.crit) {
        return 2.4f - 1.4f * ease(text.age / 0.11f);
    }
    if (text.from_aura) {
        return 1.0f;
    }
    if (text.incoming) {
        return 1.3f - 0.3f * ease(text.age / 0.08f);
    }
    return 1.7f - 0.7f * ease(text.age / 0.09f);
}

float shake_of(const Floating& text) noexcept {
    // The amplitude shrinks linearly from 4 px, is 2 px at 0.1 s and reaches zero at 0.2 s, so the
    // shake ends without a jump.
    if (!text.crit || !(text.age < motion::shake_time)) {
        return 0.0f;
    }
    return std::sin(motion::shake_speed * text.age) * motion::shake_px *
           (1.0f - text.age / motion::shake_time);
}

ui::Color color_of(const Floating& text) noexcept {
    ui::Color shown = text.color;
    if (text.crit && text.age < motion::flash_time) {
        const float k = std::max(text.age / motion::flash_time, 0.0f);
        // The blend runs in linear light and is converted back to sRGB afterwards; k goes from 0
        // (white) towards 1 (the text's own colour).
        const glm::vec4 from = ui::to_linear(ui::white);
        const glm::vec4 to = ui::to_linear(text.color);
        const glm::vec4 mixed = glm::mix(from, to, k);
        shown = ui::Color(ui::linear_to_srgb(mixed.r), ui::linear_to_srgb(mixed.g),
                          ui::linear_to_srgb(mixed.b), 1.0f);
    }
    // Alpha comes from the fade alone; the alpha of the stored colour is ignored.
    shown.a = 1.0f - fade_of(text);
    return shown;
}

void stack_texts(std::vector<Stacked>& texts, float delta) noexcept {
    // The order matters twice: each text below is pushed only by those sorted before it, and
    // crowded counts from the youngest. The entity breaks ties, so texts spawned together keep
    // their order from frame to frame.
    std::ranges::sort(texts, [](const Stacked& a, const Stacked& b) {
        if (a.incoming != b.incoming) {
            return !a.incoming;
        }
        if (const auto order = std::strong_order(a.age, b.age); order != 0) {
            return order < 0;
        }
        return a.entity < b.entity;
    });
    // Exponential approach, so the speed hardly depends on the frame rate. At 1/60 s a text covers
    // about 23% of the remaining way, capped at 6.67 px; a delta of 0 moves nothing.
    const float step = 1.0f - std::exp(-motion::stack_rate * delta);
    const float most = motion::most_stack_speed * delta;
    std::size_t run_start = 0;
    for (std::size_t j = 0; j < texts.size(); ++j) {
        // Sorting leaves at most two runs, outgoing then incoming; restarting here keeps the
        // directions from pushing each other.
        if (texts[j].incoming != texts[run_start].incoming) {
            run_start = j;
        }
        Stacked& moved = texts[j];
        float wanted = 0.0f;
        // Younger texts already have this frame's lane, so a push travels up the whole pile in one
        // pass. Targets are not compared: texts over neighbouring units push each other as well.
        for (std::size_t k = run_start; k < j; ++k) {
            const Stacked& below = texts[k];
            // Horizontal overlap only, with both sides doubled to avoid halving the widths: two
            // texts 60 px wide collide when their points are less than 63 px apart.
            if (below.size.x + moved.size.x + motion::margin >
                2.0f * std::abs(moved.at.x - below.at.x)) {
                // With equal points, height 24 and the younger at lane 0, this asks for 24 + 2 =
                // 26. If the older has already risen 30 px more, it gives −4 and no push. The
                // maximum clears the highest of the younger texts.
                wanted = std::max(
                    wanted, below.lane - below.at.y + moved.at.y + moved.size.y + motion::gap);
            }
        }
        // Lanes only grow, so a text does not sink back when those beneath it disappear.
        if (wanted > moved.lane) {
            moved.lane += std::min((wanted - moved.lane) * step, most);
        }
    }
}

std::vector<bool> crowded(std::span<const Stacked> texts) {
    std::vector<bool> fading(texts.size(), false);
    std::unordered_map<std::uint32_t, std::size_t> seen;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The direction sits in the bit above the 16-bit unit id, so incoming and outgoing texts
        // about one unit are counted apart.
        const std::uint32_t stack =
            (static_cast<std::uint32_t>(texts[i].incoming) << 16) | texts[i].target;
        // Counted before comparing: the seventh text of a stack gives 7 > 7, false, and the eighth
        // is the first to fade.
        fading[i] = ++seen[stack] > motion::stack_kept;
    }
    return fading;
}

namespace {

// A school stated by the hit wins over the aura's, and the pack is searched only when the hit
// names an aura but no school.
protocol::School school_of(const protocol::event::Damage& hit, const content::Pack& pack,
                           UnknownAuras& unknown) {
    if (hit.school) {
        return *hit.school;
    }
    if (!hit.aura) {
        return protocol::School::Physical;
    }
    if (const content::AuraEntry* aura = content::find_aura(pack, *hit.aura)) {
        // The cast relies on the pack numbering its schools as protocol::School does.
        return static_cast<protocol::School>(aura->school);
    }
    if (unknown.warned.first(*hit.aura)) {
        log::warn("combat_text",
                  "a hit names aura {}, which the content does not hold; it is "
                  "shown as physical",
                  *hit.aura);
    }
    return protocol::School::Physical;
}

// Fills source and target in the sense text_of needs, which for some events reverses the order of
// the event's own fields. An event type without a branch here silently gives no text.
std::optional<Said> said_by(const protocol::SimEvent& event, std::uint16_t own,
                            const content::Pack& pack, UnknownAuras& unknown) {
    namespace ev = protocol::event;
    return std::visit(
        [&]<class E>(const E& e) -> std::optional<Said> {
            if constexpr (std::is_same_v<E, ev::Damage>) {
                // Positional initialisation: it must follow the field order of Said.
                Said said{{}, look::plain, e.source, e.target, {}, e.crit, e.aura.has_value()};
                if (e.amount == 0) {
                    if (e.absorbed == 0) {
                        return std::nullopt;
                    }
                    said.text = "Absorb";
                    return said;
                }
                said.is_damage = true;
                // A hit on the player is coloured without looking up its school, so it cannot
                // raise the unknown aura warning.
                if (e.target == own) {
                    said.text = fmt::format("-{}", e.amount);
                    said.color = look::taken;
                } else {
                    said.text = fmt::format("{}", e.amount);
                    said.color = school_of(e, pack, unknown) == protocol::School::Physical
                                     ? look::physical
                                     : look::magic;
                }
                if (e.absorbed > 0) {
                    said.suffix = fmt::format(" ({} absorbed)", e.absorbed);
                }
                return said;
            } else if constexpr (std::is_same_v<E, ev::Heal>) {
                // Added in 64 bits so that two large values cannot wrap. Overheal is included: 40
                // healed and 10 over show "+50", and a heal that is all overheal still shows.
                const std::uint64_t total = std::uint64_t{e.amount} + e.overheal;
                if (total == 0) {
                    return std::nullopt;
                }
                return Said{fmt::format("+{}", total), look::healed, e.source, e.target, {},
                            e.crit, e.aura.has_value()};
            } else if constexpr (std::is_same_v<E, ev::Interrupted>) {
                // Chosen by position, so reordering the alternatives of `how` would change which
                // interruptions show. The unit held there is credited as the source.
                const auto* by = std::get_if<3>(&e.how);
                if (by == nullptr) {
                    return std::nullopt;
                }
                return Said{"Interrupted!", look::turned, by->value, e.unit};
            } else if constexpr (std::is_same_v<E, ev::Dodge>) {
                return Said{"Dodge", look::plain, e.source, e.target};
            } else if constexpr (std::is_same_v<E, ev::Event13>) {
                return Said{"Immune", look::plain, e.unit, e.other_unit};
            } else if constexpr (std::is_same_v<E, ev::Reflect>) {
                // The unit is the target here, so the text floats over it, and the other unit must
                // be the player or a pet for it to show as outgoing.
                return Said{"Reflect", look::turned, e.other_unit, e.unit};
            } else if constexpr (std::is_same_v<E, ev::Ground>) {
                return Said{"Grounded", look::turned, e.other_unit, e.unit};
            } else if constexpr (std::is_same_v<E, ev::Event17>) {
                if (e.unit != own) {
                    return std::nullopt;
                }
                // Naming the player as both source and target makes text_of treat it as incoming.
                return Said{"Resist", look::plain, own, own};
            } else {
                return std::nullopt;
            }
        },
        event);
}

}  // namespace
}  // namespace vornhall::play::combat_text
