// The figures of the built-in visuals text, printed beside the figures the looks were designed
// to: how many spells animate and with which sequence, how many effects, missiles, beams,
// tints and so on. They are a report, not rules: the content pack decides where a look may
// stand (a missile needs a bolt, a channel look a unit to reach, a shape a form with a model),
// and the differences are explained where the text was written.

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/builtin/tests/builtin_visuals_fixture.hpp"

namespace vornhall::content::builtin_visuals {
namespace {

using visuals::Color;
using visuals::Effect;

/// Counts of the effects of some lists.
struct EffectFigures {
    int effects = 0;
    int attached = 0;
    int scaled = 0;
    // Both extremes cover only the effects counted in `scaled`, and stay 0 while there are none.
    float smallest_scale = 0.0f;
    float largest_scale = 0.0f;
    int birth_speed = 0;
    int follow = 0;
    int animation = 0;
    int lift = 0;
    int opacity = 0;
    int tow = 0;

    // Adds to the totals, so one object can be run over many lists. An effect counts for a field
    // when that field differs from its neutral value: 1 for scale, birth speed and opacity, 0 for
    // lift and tow. Flags and `has_value()` add 0 or 1.
    void add(const std::vector<Effect>& list) {
        for (const Effect& effect : list) {
            ++effects;
            attached += effect.attach.has_value();
            if (effect.scale != 1.0f) {
                // The first scaled effect sets the minimum outright, since `std::min` against the
                // initial 0 would stay at 0. This needs `scaled` to be raised afterwards. Scales
                // 0.5, 1.0 and 1.8 give 0.5 and 1.8 with `scaled` at 2, the 1.0 being left out.
                smallest_scale =
                    scaled == 0 ? effect.scale : std::min(smallest_scale, effect.scale);
                // Needs no such first case, as any positive scale is above the initial 0.
                largest_scale = std::max(largest_scale, effect.scale);
                ++scaled;
            }
            birth_speed += effect.birth_speed != 1.0f;
            follow += effect.follow;
            animation += effect.animation.has_value();
            lift += effect.lift != 0.0f;
            opacity += effect.opacity != 1.0f;
            tow += effect.tow != 0.0f;
        }
    }
};

/// One printed row: what is counted, the text's figure and the designed one.
struct Row {
    std::string figure;
    double text = 0.0;
    double designed = 0.0;
};

// Counts looks and not what they hold: a spell with two impact effects adds 1 here and 2 in
// `effects_in`. That is why such rows are printed in pairs.
int entries_with(const auto& map, auto&& has) {
    int count = 0;
    for (const auto& [name, look] : map) {
        count += has(look) ? 1 : 0;
    }
    return count;
}

// Sums list lengths; `list` may return its list by value, as the lambdas here do, because only the
// size is used.
int effects_in(const auto& map, auto&& list) {
    int count = 0;
    for (const auto& [name, look] : map) {
        count += static_cast<int>(list(look).size());
    }
    return count;
}

// Collects the rows first and prints them together at the end. A figure away from its designed one
// does not fail the test; what can fail it is the last line, which wants as many spell entries in
// the text as the pack has spells.
TEST(BuiltinVisuals, ReportTheirFiguresBesideTheDesignedOnes) {
    const visuals::VisualsFile& file = text_file();
    const auto& spells = file.spells;
    const auto& auras = file.auras;
    std::vector<Row> rows;
    const auto row = [&rows](std::string figure, double text, double designed) {
        rows.push_back({std::move(figure), text, designed});
    };

    // Spells.
    using Spell = visuals::SpellVisuals;
    // The transparent comparator lets `find` below take a `string_view` without building a string.
    std::map<std::string, int, std::less<>> sequences;
    for (const auto& [name, look] : spells) {
        if (look.animation) {
            ++sequences[*look.animation];
        }
    }
    row("spell entries", static_cast<double>(spells.size()), 324);
    row("spells with only their icon", entries_with(spells, [](const Spell& s) {
            // Compares with a default look given the same icon, so each field that takes part in
            // the equality counts, including ones added later. An entry with nothing set at all is
            // counted here too.
            return s == Spell{.icon = s.icon};
        }), 39);
    row("spells with an animation", entries_with(spells, [](const Spell& s) {
            return s.animation.has_value();
        }), 153);
    // The designed counts add up to 153, the designed figure for spells with an animation. Names
    // are matched exactly, including case and spaces, so "attack -1" and "attack - 1" are separate
    // rows. A sequence that the text uses but this list lacks gets no row, though its spells are
    // in the total above.
    const std::pair<std::string_view, int> designed_sequences[] = {
        {"spell", 90}, {"attack 2", 20}, {"attack -1", 8}, {"attack - 2", 8}, {"attack slam", 6},
        {"stand victory", 6}, {"attack - 1", 4}, {"attack -2", 3}, {"spell throw", 3},
        {"attack", 2}, {"spell slam", 1}, {"Attack Walk Stand Spin", 1}, {"stand ready", 1}};
    for (const auto& [sequence, designed] : designed_sequences) {
        const auto found = sequences.find(sequence);
        // A designed sequence that no spell uses is printed with 0 and not left out.
        row("  animation \"" + std::string(sequence) + "\"",
            found == sequences.end() ? 0 : found->second, designed);
    }
    row("spells with impact effects", entries_with(spells, [](const Spell& s) {
            return !s.impact.empty();
        }), 112);
    row("  impact effects", effects_in(spells, [](const Spell& s) { return s.impact; }), 115);
    row("spells with casting effects", entries_with(spells, [](const Spell& s) {
            return !s.casting.empty();
        }), 51);
    row("  casting effects", effects_in(spells, [](const Spell& s) { return s.casting; }), 51);
    row("spells with launch effects", entries_with(spells, [](const Spell& s) {
            return !s.launch.empty();
        }), 42);
    row("  launch effects", effects_in(spells, [](const Spell& s) { return s.launch; }), 44);
    row("missiles", entries_with(spells, [](const Spell& s) { return s.missile.has_value(); }), 34);
    // Testing `s.missile` first guards the access and keeps this row and the next two as parts of
    // the missile count.
    row("  with a scale", entries_with(spells, [](const Spell& s) {
            return s.missile && s.missile->scale != 1.0f;
        }), 19);
    row("  with a trail", entries_with(spells, [](const Spell& s) {
            return s.missile && s.missile->trail;
        }), 7);
    row("  lobbed",
        entries_with(spells, [](const Spell& s) { return s.missile && s.missile->lob; }), 8);
    row("still", entries_with(spells, [](const Spell& s) { return s.still; }), 25);
    row("novas", entries_with(spells, [](const Spell& s) { return s.nova; }), 12);
    row("channel looks", entries_with(spells, [](const Spell& s) { return s.channel.has_value(); }),
        11);
    // A channel look is one of several alternatives, so this counts the entries whose channel
    // holds a beam.
    row("  beams", entries_with(spells, [](const Spell& s) {
            return s.channel && std::holds_alternative<visuals::channel_look::Beam>(*s.channel);
        }), 7);
    row("cones", entries_with(spells, [](const Spell& s) { return s.cone; }), 4);
    row("whole body", entries_with(spells, [](const Spell& s) { return s.whole_body; }), 3);
    row("riders", entries_with(spells, [](const Spell& s) { return s.rider.has_value(); }), 3);
    row("strikes", entries_with(spells, [](const Spell& s) { return s.strike.has_value(); }), 2);
    row("spins", entries_with(spells, [](const Spell& s) { return s.spin.has_value(); }), 1);

    // Auras.
    using Aura = visuals::AuraVisuals;
    const Color frozen{0.6f, 0.8f, 1.0f};
    row("aura entries", static_cast<double>(auras.size()), 469);
    row("auras with lasting effects", entries_with(auras, [](const Aura& a) {
            return !a.lasting.empty();
        }), 212);
    // Exactly two; an aura with three lasting effects would not be counted in this row.
    row("  with two", entries_with(auras, [](const Aura& a) { return a.lasting.size() == 2; }), 8);
    row("tints", entries_with(auras, [](const Aura& a) { return a.tint.has_value(); }), 47);
    // An aura with no tint compares unequal to the colour, so no separate test for a value is
    // needed. The match is exact in all channels, and a slightly different blue counts only in the
    // row above.
    row("  frozen blue", entries_with(auras, [&frozen](const Aura& a) { return a.tint == frozen; }),
        16);
    row("applied", entries_with(auras, [](const Aura& a) { return !a.applied.empty(); }), 14);
    row("shapes", entries_with(auras, [](const Aura& a) { return a.shape.has_value(); }), 6);
    row("freeze", entries_with(auras, [](const Aura& a) { return a.freeze; }), 5);
    row("hits", entries_with(auras, [](const Aura& a) { return !a.hits.empty(); }), 4);
    row("removed", entries_with(auras, [](const Aura& a) { return !a.removed.empty(); }), 4);
    row("weapon glows",
        entries_with(auras, [](const Aura& a) { return a.weapon_glow.has_value(); }), 3);
    row("animations", entries_with(auras, [](const Aura& a) { return a.animation.has_value(); }),
        1);
    row("skins", entries_with(auras, [](const Aura& a) { return a.skin.has_value(); }), 1);
    row("orbits", entries_with(auras, [](const Aura& a) { return a.orbit.has_value(); }), 1);
    row("body glows", entries_with(auras, [](const Aura& a) { return a.body_glow.has_value(); }),
        0);

    // Effects across the text.
    EffectFigures in_spells;
    // Each list is added twice, to its group and to this total, so the three groups add up to it:
    // in the designed figures 210 + 242 + 2 = 454.
    EffectFigures all;
    for (const auto& [name, look] : spells) {
        // The three effect lists of a spell look. Their designed rows above, 51 casting, 44 launch
        // and 115 impact, give the 210 expected for spells. A new list in the look has to be named
        // here to be counted.
        for (const auto* list : {&look.casting, &look.launch, &look.impact}) {
            in_spells.add(*list);
            all.add(*list);
        }
    }
    EffectFigures in_auras;
    for (const auto& [name, look] : auras) {
        // An aura look has four lists, and those that hold effects for hits and removal count the
        // same as the lasting ones.
        for (const auto* list : {&look.lasting, &look.applied, &look.removed, &look.hits}) {
            in_auras.add(*list);
            all.add(*list);
        }
    }
    EffectFigures in_traps;
    for (const auto& [name, look] : file.traps) {
        in_traps.add(look.sprung);
        all.add(look.sprung);
    }
    row("effects", all.effects, 454);
    row("  in spell looks", in_spells.effects, 210);
    row("  in aura looks", in_auras.effects, 242);
    row("  in trap looks", in_traps.effects, 2);
    row("  attached", all.attached, 421);
    row("  scaled", all.scaled, 145);
    row("  smallest scale", all.smallest_scale, 0.25);
    row("  largest scale", all.largest_scale, 1.8);
    row("  with a birth speed", all.birth_speed, 1);
    row("  following", all.follow, 1);
    row("  with an animation", all.animation, 1);
    row("  lifted", all.lift, 1);
    row("  see-through", all.opacity, 1);
    row("  towed", all.tow, 1);

    // Units.
    int class_shots = 0;
    int trails = 0;
    // Shots and trails are optional parts of a look, so each entry adds 0 or 1 to either count.
    for (const auto& [name, look] : file.classes) {
        class_shots += look.shot.has_value();
        trails += look.trail.has_value();
    }
    int pet_shots = 0;
    for (const auto& [name, look] : file.pets) {
        pet_shots += look.shot.has_value();
    }
    row("class shots", class_shots, 1);
    row("weapon trails", trails, 5);
    row("pet shots", pet_shots, 4);

    std::printf("%-32s %8s %8s\n", "figure", "text", "designed");
    for (const Row& r : rows) {
        // Marks a differing row with a star. Both sides are narrowed to float first because the
        // scales were measured as floats: 1.8f widened to double is not equal to the double 1.8,
        // and the row would be starred although the figures agree.
        std::printf("%-32s %8g %8g%s\n", r.figure.c_str(), r.text, r.designed,
                    static_cast<float>(r.text) == static_cast<float>(r.designed) ? "" : "  *");
    }
    // NOTE: the report is the point; the only rule is that it was made from a text that reads.
    EXPECT_EQ(spells.size(), pack().spells.size());
}

}  // namespace
}  // namespace vornhall::content::builtin_visuals
