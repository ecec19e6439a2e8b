// Reads arbitrary text as the sounds text and checks whatever reads against the built-in
// pack: neither step may crash, hang or read out of bounds, what passes keeps the check's
// promises (file volumes in (0, 1], callouts' volumes in (0, 16] and pitches in [0.5, 2], no
// World of Warcraft id 0, map indices of the eight arenas), and every lookup answers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/pack/build.hpp"
#include "content/sounds/lookups.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace {

using namespace vornhall::content;
using namespace vornhall::content::sounds;

const Pack& builtin_pack() {
    static const Pack pack = assemble_builtin_content().value();
    return pack;
}

void expect(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void expect_file_volume(const FileSound& sound) {
    expect(sound.volume > 0.0f && sound.volume <= 1.0f);
}

void expect_promises(const ResolvedSounds& s) {
    for (const auto* table : {&s.goes_off_files, &s.areas, &s.passages}) {
        for (const auto& [id, sound] : *table) {
            expect_file_volume(sound);
        }
    }
    for (const auto& [school, sound] : s.casting) {
        expect_file_volume(sound);
    }
    for (const auto& [name, sound] : s.interface) {
        expect_file_volume(sound);
    }
    for (const auto& [model, sound] : s.prop_loops) {
        expect_file_volume(sound);
        expect(lowercase_model_key(model) == model);
    }
    for (const auto& [name, ping] : s.callouts) {
        expect(ping.volume > 0.0f && ping.volume <= 16.0f);
        expect(ping.pitch >= 0.5f && ping.pitch <= 2.0f);
    }
    for (const auto& [index, file] : s.map_ambience) {
        expect(index < builtin_map_count);
    }
    for (const auto* table : {&s.wow_spells, &s.wow_auras}) {
        for (const auto& [id, wow_id] : *table) {
            expect(wow_id != 0);
        }
    }
    const auto expect_kits = [](const FormSwing& swing) {
        expect(swing.hit != 0 && swing.crit != 0u);
    };
    for (const auto& [aura, swing] : s.form_swings) {
        expect_kits(swing);
    }
    for (const auto& [pet, swing] : s.pet_swings) {
        expect_kits(swing);
    }
}

void ask_every_lookup(const ResolvedSounds& s) {
    for (std::uint16_t id = 0; id < 8; ++id) {
        (void)blow_sound_row(s, static_cast<ClassId>(id), id);
        (void)blow_sound_row(s, static_cast<ClassId>(id), std::nullopt);
        (void)pulse_blow_row(s, id);
        (void)pet_blow_row(s, static_cast<PetId>(id));
        (void)goes_off_row(s, id);
        (void)goes_off_file(s, id);
        (void)area_sound(s, id);
        (void)passage_sound(s, id);
        (void)map_ambience_file(s, static_cast<std::uint8_t>(id));
    }
    (void)map_ambience_file(s, no_map_index);
    (void)callout_sound(s, "assist");
    (void)interface_sound(s, "controlled");
    (void)prop_loop_for_model(s, "Doodads/Torch.mdx");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto sounds = parse_sounds(text, builtin_pack());
    if (!sounds) {
        return 0;
    }
    expect_promises(*sounds);
    ask_every_lookup(*sounds);
    return 0;
}
