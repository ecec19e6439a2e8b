/*
 * Turns a tip into the words the tooltip shows, and formats the times it and other timers display.
 * build_tip_content picks the branch for the kind the variant holds, asks TipSources for names,
 * numbers and key texts, and hands spells, fixed explanations and colours to the helpers at the
 * end. Both time formatters share one rounding routine and differ in their templates and in what
 * they give for zero. Nothing is kept between calls, so the clock is read again each time and a
 * countdown moves only when the content is rebuilt.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "client/toolkit/tooltip.hpp"
#include "content/ticks.hpp"

namespace vornhall::toolkit {

namespace {

std::uint32_t saturate(float value);
TipContent spell_content(const std::optional<SpellDescription>& description);
ui::Color rarity_color(std::uint8_t rarity);
std::string info_body(tip::InfoKind kind, const TipSources* sources);
std::string_view info_title(tip::InfoKind kind);

}  // namespace

// The highlight is left out of the test because it only colours a phrase of the body, so with an
// empty body it adds no text.
bool TipContent::is_title_only() const noexcept {
    return body.empty() && !warning && rows[0].first.empty() && rows[0].second.empty() &&
           rows[1].first.empty() && rows[1].second.empty();
}

namespace {

/// The four spellings of a remaining time: tenths, seconds, minutes and hours.
struct DurationUnits {
    // Receives two arguments, whole seconds and the tenths digit; the other three templates
    // receive one number each. They are parsed at run time, so the compiler does not catch a wrong
    // placeholder.
    std::string_view tenths;
    std::string_view seconds;
    std::string_view minutes;
    std::string_view hours;
};

/// A positive time rounded up: tenths below 3 s, whole seconds up to 60 s, minutes up to an
/// hour, then hours.
std::string format_rounded_up(float seconds, const DurationUnits& units) {
    // Rounding up keeps a running timer from reading zero early: 1.23 s becomes 13 tenths and
    // prints "1.3". The branch is chosen before rounding, so 2.95 s still takes the tenths form
    // and prints "3.0", while 3.2 s prints "4".
    if (seconds < 3.0f) {
        const std::uint32_t tenths = saturate(std::ceil(seconds * 10.0f));
        return fmt::format(fmt::runtime(units.tenths), tenths / 10, tenths % 10);
    }
    if (seconds <= 60.0f) {
        return fmt::format(fmt::runtime(units.seconds), saturate(std::ceil(seconds)));
    }
    // Just past a limit the next unit starts at 2, since it is rounded up too: 60.5 s is 1.008
    // minutes and prints as 2 minutes, and 3601 s prints as 2 hours.
    if (seconds <= 3600.0f) {
        return fmt::format(fmt::runtime(units.minutes), saturate(std::ceil(seconds / 60.0f)));
    }
    return fmt::format(fmt::runtime(units.hours), saturate(std::ceil(seconds / 3600.0f)));
}

}  // namespace

std::string format_duration(float seconds) {
    // Written as a negated comparison so that NaN also ends here, along with zero and negative
    // times.
    if (!(seconds > 0.0f)) {
        return "0 sec";
    }
    return format_rounded_up(seconds, {"{}.{} sec", "{} sec", "{} min", "{} hr"});
}

std::string format_countdown(float seconds) {
    if (!(seconds > 0.0f)) {
        return {};
    }
    return format_rounded_up(seconds, {"{}.{}", "{}", "{}m", "{}h"});
}

std::optional<Warning> cooldown_line(float seconds) {
    if (!(seconds > 0.0f)) {
        return std::nullopt;
    }
    return Warning{fmt::format("Cooldown remaining: {}", format_duration(seconds)),
                   tip_colors::warning_red};
}

std::tuple<std::string, std::string, std::string> split_highlight(
    std::string_view body, const std::optional<Highlight>& highlight) {
    if (!highlight) {
        return {std::string(body), {}, {}};
    }
    // With the body "a rare eel dish" and the phrase "rare eel" the parts are "a ", "rare eel" and
    // " dish". A phrase that does not occur leaves the whole body in the first part, so no text is
    // lost.
    const std::size_t at = body.find(highlight->text);
    if (at == std::string_view::npos) {
        return {std::string(body), {}, {}};
    }
    return {std::string(body.substr(0, at)), highlight->text,
            std::string(body.substr(at + highlight->text.size()))};
}

float dampening_fraction(double elapsed_ticks, const DampeningRules& rules) {
    // The largest 64-bit integer rounds up to 2^64 as a double. Comparing with >= therefore
    // catches every value the cast below could not represent, which would be undefined behaviour.
    constexpr double most = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    // NOTE: NaN fails the comparison and counts as no time at all.
    const std::uint64_t elapsed =
        !(elapsed_ticks > 0.0) ? 0
        : elapsed_ticks >= most ? std::numeric_limits<std::uint64_t>::max()
                                : static_cast<std::uint64_t>(elapsed_ticks);
    // This return also protects the unsigned subtraction below, which would wrap for an elapsed
    // time before the start.
    if (elapsed < rules.start) {
        return 0.0f;
    }
    const std::uint64_t every = std::max<std::uint32_t>(rules.every, 1);
    // Integer division counts completed intervals only. With start 6000, every 600, initial 0.1
    // and step 0.01, an elapsed 7250 gives 1250 / 600 = 2 steps and a fraction of 0.12.
    const std::uint64_t steps = (elapsed - rules.start) / every;
    return std::clamp(rules.initial + static_cast<float>(steps) * rules.step, 0.0f, 1.0f);
}

int dampening_percent(const TipSources* sources) {
    if (sources == nullptr) {
        return 0;
    }
    const std::optional<double> now = sources->now_ticks();
    const auto match = sources->dampening();
    if (!now || !match) {
        return 0;
    }
    // Two different starts meet here: this one is the server tick at which the match began, while
    // rules.start counts ticks from that moment.
    const auto& [start, rules] = *match;
    const float fraction = dampening_fraction(*now - static_cast<double>(start), rules);
    // Rounds instead of truncating, so a product that float arithmetic leaves a hair below 12
    // still shows 12.
    return static_cast<int>(std::round(fraction * 100.0f));
}

// An empty tip matches no branch and returns empty content, as does a lookup that finds nothing. A
// new kind in the variant needs its own branch here, because the compiler does not report one
// missing from this chain.
TipContent build_tip_content(const Tip& tip, const TipSources* sources) {
    TipContent content;
    const double now = sources != nullptr ? sources->now_ticks().value_or(0.0) : 0.0;
    if (const auto* own = std::get_if<tip::OwnSpell>(&tip.kind)) {
        if (sources == nullptr) {
            return content;
        }
        content = spell_content(sources->own_spell(own->spell));
        if (const std::optional<std::uint32_t> ready = sources->ready_tick(own->spell)) {
            const SpellTiming timing = sources->own_timing(own->spell);
            const double charges = std::max<std::uint8_t>(timing.charges, 1);
            // The ready tick is treated as the moment the last charge is back, so the other
            // charges are taken off to find the first. With 2 charges, a cooldown of 200 and ready
            // at 1000, the first returns at 800: at tick 700 the line counts 100 ticks, and from
            // 800 on it disappears because a charge is usable.
            const double first_back =
                std::max(static_cast<double>(*ready) - (charges - 1.0) * timing.cooldown, 0.0);
            content.warning =
                cooldown_line(static_cast<float>((first_back - now) / content::ticks_per_second));
        }
    } else if (const auto* inspected = std::get_if<tip::InspectedSpell>(&tip.kind)) {
        if (sources != nullptr) {
            std::optional<SpellDescription> description =
                sources->inspected_spell(inspected->spell);
            content = spell_content(description ? description : sources->spell(inspected->spell));
        }
    } else if (const auto* spell = std::get_if<tip::Spell>(&tip.kind)) {
        if (sources != nullptr) {
            content = spell_content(sources->spell(spell->spell));
        }
    } else if (const auto* talent = std::get_if<tip::Talent>(&tip.kind)) {
        // Bounds the choice to rows 0 to 4 and columns 0 to 2 before the source is asked.
        if (sources != nullptr && talent->row <= 4 && talent->column <= 2) {
            if (std::optional<NamedText> text = sources->talent(*talent)) {
                content.title = text->name;
                content.body = text->description;
            }
        }
    } else if (const auto* aura = std::get_if<tip::Aura>(&tip.kind)) {
        if (sources != nullptr) {
            if (std::optional<NamedText> text = sources->aura(aura->aura)) {
                content.title = text->name;
                content.body = text->description;
            }
        }
        if (aura->ends_at) {
            // The subtraction is done in double, so an end tick already passed gives a negative
            // time instead of wrapping. It then reads "0 sec remaining" in grey; orange is for
            // times above 0 and below 5 s.
            const float left =
                static_cast<float>((*aura->ends_at - now) / content::ticks_per_second);
            content.warning = Warning{
                fmt::format("{} remaining", format_duration(left)),
                left > 0.0f && left < 5.0f ? tip_colors::soon_orange : tip_colors::time_grey};
        }
        if (aura->cancellable) {
            // The line break goes in only between two texts, so an aura without a description does
            // not start with a blank line.
            if (!content.body.empty()) {
                content.body += "\n";
            }
            content.body += "Right-click to cancel.";
        }
        if (sources != nullptr) {
            // The rarity limit is what keeps the unchecked index in rarity_color inside its five
            // entries.
            if (auto fish = sources->fish(aura->aura); fish && fish->second <= 4) {
                content.highlight = Highlight{fish->first, rarity_color(fish->second)};
            }
        }
    } else if (const auto* info = std::get_if<tip::Info>(&tip.kind)) {
        content.title = std::string(info_title(info->kind));
        content.body = info_body(info->kind, sources);
    } else if (const auto* plain = std::get_if<tip::Plain>(&tip.kind)) {
        content.body = std::string(plain->text);
    } else if (const auto* titled = std::get_if<tip::Titled>(&tip.kind)) {
        content.title = std::string(titled->title);
        content.body = std::string(titled->body);
    } else if (const auto* class_tip = std::get_if<tip::Class>(&tip.kind)) {
        if (sources != nullptr) {
            if (std::optional<NamedText> text = sources->class_text(class_tip->class_index)) {
                content.title = text->name;
                content.body = text->description;
            }
        }
    } else if (const auto* spec = std::get_if<tip::Spec>(&tip.kind)) {
        if (sources != nullptr) {
            if (std::optional<NamedText> text = sources->spec_text(spec->class_index, spec->spec)) {
                content.title = text->name;
                content.body = text->description;
            }
        }
    } else if (const auto* action = std::get_if<tip::Action>(&tip.kind)) {
        content.title = std::string(action->label);
        if (action->action && sources != nullptr) {
            // NOTE: a key without a text yet (nobody answers for the key settings) leaves the
            // label alone rather than showing empty brackets.
            const std::string key = sources->binding_text(*action->action);
            if (!key.empty()) {
                content.title = fmt::format("{} ({})", action->label, key);
            }
        }
    }
    return content;
}

namespace {

// Converts to an integer without ever casting a value out of range, which would be undefined. The
// limit 4294967295 becomes 2^32 as a float, so every float below it fits.
std::uint32_t saturate(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 4294967295.0f) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

TipContent spell_content(const std::optional<SpellDescription>& description) {
    TipContent content;
    if (!description) {
        return content;
    }
    content.title = description->name;
    // Missing parts become empty strings, which is_title_only and the stat rows read as empty
    // cells. Cost and range share the first row, cast and cooldown the second.
    content.rows[0] = {description->cost.value_or(""), description->range.value_or("")};
    content.rows[1] = {description->cast, description->cooldown.value_or("")};
    content.body = description->description;
    return content;
}

// The caller must pass 0 to 4, as the index is not checked.
ui::Color rarity_color(std::uint8_t rarity) {
    constexpr std::array<std::array<int, 3>, 5> bytes{
        {{255, 255, 255}, {30, 255, 0}, {0, 112, 221}, {163, 53, 238}, {255, 128, 0}}};
    const std::array<int, 3>& c = bytes[rarity];
    return ui::srgba(static_cast<float>(c[0]) / 255.0f, static_cast<float>(c[1]) / 255.0f,
                     static_cast<float>(c[2]) / 255.0f);
}

std::string_view info_title(tip::InfoKind kind) {
    switch (kind) {
        case tip::InfoKind::Dampening:
            return "Dampening";
        case tip::InfoKind::Rating:
            return "Rating";
        case tip::InfoKind::SoloShuffle:
            return "Solo Shuffle";
        case tip::InfoKind::Utilities:
            return "Utilities";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind is not handled.
    return {};
}

std::string info_body(tip::InfoKind kind, const TipSources* sources) {
    switch (kind) {
        case tip::InfoKind::Dampening:
            return fmt::format(
                "Healing and absorbs are reduced by {}%, rising the longer the match goes on.",
                dampening_percent(sources));
        case tip::InfoKind::Rating:
            return fmt::format(
                "This spec's rating in each bracket, starting at {}: rated wins raise it, "
                "losses lower it.",
                1500);
        case tip::InfoKind::SoloShuffle:
            return "Queue alone. Four players play 2v2 rounds, each with a new partner, until "
                   "everyone has partnered everyone: three rounds, or two when two of you heal, "
                   "since healers never team up. Your rounds are rated together at the end. "
                   "Leaving ends it: you lose every round, and nobody else loses rating.";
        case tip::InfoKind::Utilities:
            return "Change this utility. You carry two, beside the action bar.";
    }
    return {};
}

}  // namespace
}  // namespace vornhall::toolkit
