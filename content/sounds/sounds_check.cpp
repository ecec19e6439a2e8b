/*
 * Turns a sounds text into `ResolvedSounds`: `parse_sounds` reads the text into a `Sounds` record,
 * and `check_sounds` sends that record through a fixed chain of steps that move what passes into
 * one shared result. On the way, keys that name pack records become ids, map file names become
 * indices and model paths are lower-cased. A step runs only while no earlier one has failed, so
 * the caller gets either the whole result or the first fault, not a half-filled table. Order
 * counts within the chain, because the goes-off files are tested against the goes-off rows already
 * stored.
 */
#include <cstddef>
#include <utility>

#include <fmt/format.h>

#include "content/pack/lookups.hpp"
#include "content/pack/values.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "content/sounds/sounds_check_internal.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content::sounds {

namespace {

using detail::fault;
using detail::for_each_named;
using detail::need_name;
using detail::Step;

// The steps, in the check's order.
Step check_classes(ByName<ClassSounds>& classes, const Pack& pack, ResolvedSounds& out);
Step check_strikes(ByName<std::optional<std::string>>& strikes, const Pack& pack,
                   ResolvedSounds& out);
Step check_blow_rows(Sounds& sounds, const Pack& pack, ResolvedSounds& out);
Step check_goes_off(Sounds& sounds, const Pack& pack, ResolvedSounds& out);
Step check_loops(Sounds& sounds, const Pack& pack, ResolvedSounds& out);
Step check_fishing(FishingSounds& fishing, ResolvedSounds& out);
Step check_single_rows(Sounds& sounds, ResolvedSounds& out);
Step check_interface(ByName<FileSound>& interface, ResolvedSounds& out);
Step check_map_ambience(ByName<std::string>& map_ambience, ResolvedSounds& out);
Step check_prop_loops(ByName<FileSound>& prop_loops, ResolvedSounds& out);
Step check_backdrop(Sounds& sounds, ResolvedSounds& out);

// Helpers.
/// A row or file path, when given, not blank.
Step check_optional_name(std::optional<std::string>& name, std::string_view context,
                         std::optional<std::string>& out);
/// Stores `sound` under `key` once it passes the file-sound rule.
template <typename Table>
Step keep_file_sound(Table& table, typename Table::key_type key, FileSound sound,
                     std::string_view context);
Step check_optional_file_sound(std::optional<FileSound>& sound, std::string_view context,
                               std::optional<FileSound>& out);

}  // namespace

// Two kinds of failure leave here in one error type: a text that can't be read is wrapped by
// `make_parse` under "sounds", while a readable text with a bad name or range brings the fault of
// `check_sounds` unchanged.
std::expected<ResolvedSounds, ContentError> parse_sounds(std::string_view text, const Pack& pack) {
    ron::Result<Sounds> sounds = read_sounds_text(text);
    if (!sounds) {
        return std::unexpected(make_parse("sounds", sounds.error()));
    }
    return check_sounds(std::move(*sounds), pack);
}

// Takes the record by value because the steps empty it: strings and sounds are moved out of its
// maps, so a field must not be read again once its step has run.
std::expected<ResolvedSounds, ContentError> check_sounds(Sounds sounds, const Pack& pack) {
    ResolvedSounds out;
    Step step = check_classes(sounds.classes, pack, out);
    // A `Step` is true while it holds no error. Each later assignment to `step` needs this guard,
    // as an unguarded one would overwrite an earlier fault and let a bad text through.
    if (step) {
        step = check_strikes(sounds.strikes, pack, out);
    }
    if (step) {
        step = check_blow_rows(sounds, pack, out);
    }
    if (step) {
        step = check_goes_off(sounds, pack, out);
    }
    if (step) {
        step = check_optional_name(sounds.crit, "the crit sound", out.crit);
    }
    if (step) {
        step = check_loops(sounds, pack, out);
    }
    if (step) {
        step = check_fishing(sounds.fishing, out);
    }
    if (step) {
        step = check_single_rows(sounds, out);
    }
    if (step) {
        // This check yields a table rather than a `Step`, so its outcome is split by hand: the
        // table goes to `out`, the error into `step`, where the guards below see it.
        std::expected<TextTable<CalloutSound>, ContentError> callouts =
            check_callout_sounds(std::move(sounds.callouts));
        if (callouts) {
            out.callouts = std::move(*callouts);
        } else {
            step = std::unexpected(std::move(callouts.error()));
        }
    }
    if (step) {
        step = check_interface(sounds.interface, out);
    }
    if (step) {
        step = check_map_ambience(sounds.map_ambience, out);
    }
    if (step) {
        step = check_prop_loops(sounds.prop_loops, out);
    }
    if (step) {
        step = check_backdrop(sounds, out);
    }
    // Runs last and is handed `out` with the results of all the steps above in it, so moving it up
    // the chain would show it an emptier table.
    if (step) {
        step = check_wow_sounds(std::move(sounds.wow_spells), std::move(sounds.wow_auras),
                                std::move(sounds.wow_swings), out, pack);
    }
    if (!step) {
        return std::unexpected(std::move(step.error()));
    }
    return out;
}

// Gives the name back unchanged when it passes. Only blankness is tested; whether a row or file of
// that name exists is not looked up.
std::expected<std::string, ContentError> check_sound_name(std::string name,
                                                          std::string_view context) {
    if (Step step = need_name(name, context); !step) {
        return std::unexpected(std::move(step.error()));
    }
    return name;
}

// The volume is tested before the file name, so a sound with both faults reports the volume. The
// lower bound is open and the upper closed: 0.0 fails, 0.7 and 1.0 pass, 1.5 fails.
std::expected<FileSound, ContentError> check_file_sound(FileSound sound, std::string_view context) {
    // NOTE: written so that a NaN volume fails too.
    if (!(sound.volume > 0.0f && sound.volume <= 1.0f)) {
        return fault(context, "a volume outside 0–1");
    }
    if (Step step = need_name(sound.file, context); !step) {
        return std::unexpected(std::move(step.error()));
    }
    return sound;
}

// An empty list passes and comes back empty. The files keep their order, and one blank entry
// refuses the whole list.
std::expected<std::vector<std::string>, ContentError> check_music_files(
    std::vector<std::string> music) {
    for (const std::string& file : music) {
        if (Step step = need_name(file, "the music"); !step) {
            return std::unexpected(std::move(step.error()));
        }
    }
    return music;
}

// Lowers only the ASCII letters, whatever the locale: 'M' is 77, and 77 - 65 + 97 gives 109, 'm'.
// Digits, slashes and the bytes of non-ASCII characters stay as they are, so a lookup must lower
// its path by the same rule to match.
std::string lowercase_model_key(std::string_view text) {
    std::string key(text);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

namespace {

Step check_classes(ByName<ClassSounds>& classes, const Pack& pack, ResolvedSounds& out) {
    return for_each_named<ClassId>(
        classes, "sounds for class {}", find_class_by_name, pack, "no such class",
        [&](ClassId id, ClassSounds sounds, std::string_view context) -> Step {
            // The views point into `sounds`, so both tests must be over before the record is moved
            // into the table below.
            for (std::string_view text :
                 {std::string_view(sounds.voice), std::string_view(sounds.voice_folder)}) {
                if (Step step = need_name(text, context); !step) {
                    return step;
                }
            }
            // A missing blow is allowed, but one that is given must not be blank.
            if (sounds.blow) {
                if (Step step = need_name(*sounds.blow, context); !step) {
                    return step;
                }
            }
            out.classes.insert_or_assign(id, std::move(sounds));
            return {};
        });
}

// A spell listed with none is stored as an empty optional instead of being dropped. With
// "warrior.thunder_clap": None the id is in the table without a row, which a reader can tell from
// a spell that is not in the table at all.
Step check_strikes(ByName<std::optional<std::string>>& strikes, const Pack& pack,
                   ResolvedSounds& out) {
    return for_each_named<SpellId>(
        strikes, "the blow for {}", find_spell_id, pack, "no such spell",
        [&](SpellId id, std::optional<std::string> row, std::string_view context) -> Step {
            if (row) {
                if (Step step = need_name(*row, context); !step) {
                    return step;
                }
            }
            out.strikes.insert_or_assign(id, std::move(row));
            return {};
        });
}

/// Stores a row that must not be blank under an id.
template <typename Id>
auto store_row(std::unordered_map<Id, std::string>& table) {
    // The closure holds the table by reference, so it must not outlive it. The callers here use it
    // up within the walk they pass it to.
    return [&table](Id id, std::string row, std::string_view context) -> Step {
        if (Step step = need_name(row, context); !step) {
            return step;
        }
        table.insert_or_assign(id, std::move(row));
        return {};
    };
}

// Pulses are walked before pets, so a fault in the pulses is reported and the pets are then not
// looked at.
Step check_blow_rows(Sounds& sounds, const Pack& pack, ResolvedSounds& out) {
    if (Step step =
            for_each_named<AuraId>(sounds.pulses, "the blow for {}'s pulses", find_aura_by_name,
                                   pack, "no such aura", store_row(out.pulses));
        !step) {
        return step;
    }
    return for_each_named<PetId>(sounds.pets, "the blow for {}'s swings", find_pet_by_name, pack,
                                 "no such pet", store_row(out.pets));
}

/// Stores a `FileSound` that passes the file-sound rule under an id.
template <typename Id>
auto store_file_sound(std::unordered_map<Id, FileSound>& table) {
    return [&table](Id id, FileSound sound, std::string_view context) -> Step {
        return keep_file_sound(table, id, std::move(sound), context);
    };
}

// The rows must be walked first: the second walk finds a clash by looking in `out.goes_off`, and
// with the order reversed that table would still be empty and a spell with both a row and a file
// would pass.
Step check_goes_off(Sounds& sounds, const Pack& pack, ResolvedSounds& out) {
    if (Step step =
            for_each_named<SpellId>(sounds.goes_off, "the sound {} goes off with", find_spell_id,
                                    pack, "no such spell", store_row(out.goes_off));
        !step) {
        return step;
    }
    return for_each_named<SpellId>(
        sounds.goes_off_files, "the file {} goes off with", find_spell_id, pack, "no such spell",
        [&](SpellId id, FileSound sound, std::string_view context) -> Step {
            // NOTE: a spell goes off with a row or with a file, never with both.
            if (out.goes_off.contains(id)) {
                return fault(context, "it goes off with a row already");
            }
            return store_file_sound(out.goes_off_files)(id, std::move(sound), context);
        });
}

Step check_loops(Sounds& sounds, const Pack& pack, ResolvedSounds& out) {
    // The keys are `School` values already, so this loop needs no pack lookup and leaves no entry
    // out. The value of `school` serves directly as the index into `school_names`, which therefore
    // has to follow the enum's order.
    for (auto& [school, sound] : sounds.casting) {
        const std::string context =
            fmt::format("the {} casting sound", school_names[static_cast<std::size_t>(school)]);
        if (Step step = keep_file_sound(out.casting, school, std::move(sound), context); !step) {
            return step;
        }
    }
    if (Step step =
            for_each_named<AreaId>(sounds.areas, "the sound of the area {}", find_area_by_name,
                                   pack, "no such area", store_file_sound(out.areas));
        !step) {
        return step;
    }
    if (Step step = for_each_named<AreaId>(
            sounds.passages, "the passage sound of the area {}", find_area_by_name, pack,
            "no such area",
            [&](AreaId id, FileSound sound, std::string_view context) -> Step {
                const AreaEntry* area = find_area(pack, id);
                // The null test has to stand first, as the right side reads through the pointer.
                // An area the pack leaves out never gets this far, because the walk passes over it
                // before calling this function.
                if (area == nullptr || !area->gateway) {
                    return fault(context, "only a gateway is passed through");
                }
                return store_file_sound(out.passages)(id, std::move(sound), context);
            });
        !step) {
        return step;
    }
    return check_optional_file_sound(sounds.jump, "the jump sound", out.jump);
}

Step check_fishing(FishingSounds& fishing, ResolvedSounds& out) {
    struct Slot {
        std::optional<FileSound> FishingSounds::*sound;
        std::string_view context;
    };
    // The same member pointer picks the field to read in `fishing` and the field to write in
    // `out.fishing`, so a sound can't land in the wrong slot. The table's order decides which of
    // several faults is reported. A new fishing sound needs a line here, or it would be read but
    // not carried over.
    static constexpr Slot slots[] = {
        {&FishingSounds::cast, "the fishing cast's sound"},
        {&FishingSounds::nibble, "the fishing nibble's sound"},
        {&FishingSounds::bite, "the fishing bite's sound"},
        {&FishingSounds::catch_, "the fishing catch's sound"},
        {&FishingSounds::rare_catch, "the rare catch's sound"},
        {&FishingSounds::escape, "the fishing escape's sound"},
        {&FishingSounds::eat, "the eating sound"},
        {&FishingSounds::water, "the fishing water's sound"},
    };
    for (const Slot& slot : slots) {
        if (Step step = check_optional_file_sound(fishing.*slot.sound, slot.context,
                                                  out.fishing.*slot.sound);
            !step) {
            return step;
        }
    }
    return {};
}

Step check_single_rows(Sounds& sounds, ResolvedSounds& out) {
    struct Slot {
        std::optional<std::string> Sounds::*in;
        std::optional<std::string> ResolvedSounds::*out;
        std::string_view context;
    };
    // Two member pointers are needed here because source and target are different types. Both have
    // the same type on every line, so the compiler would not notice a mismatched pair such as
    // `click` with `error`.
    static constexpr Slot slots[] = {
        {&Sounds::click, &ResolvedSounds::click, "the click sound"},
        {&Sounds::match_found, &ResolvedSounds::match_found, "the match-found sound"},
        {&Sounds::error, &ResolvedSounds::error, "the error sound"},
        {&Sounds::victory, &ResolvedSounds::victory, "the victory sound"},
        {&Sounds::defeat, &ResolvedSounds::defeat, "the defeat sound"},
        {&Sounds::rating_chime, &ResolvedSounds::rating_chime, "the rating chime"},
    };
    for (const Slot& slot : slots) {
        if (Step step = check_optional_name(sounds.*slot.in, slot.context, out.*slot.out); !step) {
            return step;
        }
    }
    return {};
}

Step check_interface(ByName<FileSound>& interface, ResolvedSounds& out) {
    for (auto& [name, sound] : interface) {
        const std::string context = fmt::format("the {} interface sound", name);
        // The key is copied as it stands and no list of known names is consulted; only the file
        // sound can fail this step.
        if (Step step = keep_file_sound(out.interface, name, std::move(sound), context); !step) {
            return step;
        }
    }
    return {};
}

Step check_map_ambience(ByName<std::string>& map_ambience, ResolvedSounds& out) {
    for (auto& [name, file] : map_ambience) {
        const std::string context = fmt::format("the {} map's ambience", name);
        const std::optional<std::uint8_t> index = zizor_map_by_file_name(name);
        if (!index) {
            return fault(context, "no map has that file name");
        }
        if (Step step = need_name(file, context); !step) {
            return step;
        }
        // Stored by map index, so if two names led to the same map, the later in key order would
        // replace the earlier.
        out.map_ambience.insert_or_assign(*index, std::move(file));
    }
    return {};
}

Step check_prop_loops(ByName<FileSound>& prop_loops, ResolvedSounds& out) {
    for (auto& [model, sound] : prop_loops) {
        const std::string context = fmt::format("the loop of {}", model);
        // NOTE: of two paths that differ only in case, the later in key order wins.
        if (Step step = keep_file_sound(out.prop_loops, lowercase_model_key(model),
                                        std::move(sound), context);
            !step) {
            return step;
        }
    }
    return {};
}

Step check_backdrop(Sounds& sounds, ResolvedSounds& out) {
    if (Step step = check_optional_name(sounds.footstep, "the footstep sound", out.footstep);
        !step) {
        return step;
    }
    if (Step step = check_optional_name(sounds.ambience, "the ambience", out.ambience); !step) {
        return step;
    }
    std::expected<std::vector<std::string>, ContentError> music =
        check_music_files(std::move(sounds.music));
    if (!music) {
        return std::unexpected(std::move(music.error()));
    }
    out.music = std::move(*music);
    return check_optional_name(sounds.lobby_music, "the lobby's music", out.lobby_music);
}

// None is a pass and leaves `out` untouched. A name that is given but blank is a fault, so a blank
// string is no way to write "no sound".
Step check_optional_name(std::optional<std::string>& name, std::string_view context,
                         std::optional<std::string>& out) {
    if (!name) {
        return {};
    }
    if (Step step = need_name(*name, context); !step) {
        return step;
    }
    out = std::move(name);
    return {};
}

// Serves maps with different keys, such as ids, schools and strings, through `key_type`. The table
// is touched only after the check, so a refused sound neither adds an entry nor replaces one. An
// existing key is overwritten.
template <typename Table>
Step keep_file_sound(Table& table, typename Table::key_type key, FileSound sound,
                     std::string_view context) {
    std::expected<FileSound, ContentError> checked = check_file_sound(std::move(sound), context);
    if (!checked) {
        return std::unexpected(std::move(checked.error()));
    }
    table.insert_or_assign(std::move(key), std::move(*checked));
    return {};
}

// The range and name rules apply only to a sound that is present; `out` is assigned after they
// pass and otherwise keeps its former value.
Step check_optional_file_sound(std::optional<FileSound>& sound, std::string_view context,
                               std::optional<FileSound>& out) {
    if (!sound) {
        return {};
    }
    std::expected<FileSound, ContentError> checked = check_file_sound(std::move(*sound), context);
    if (!checked) {
        return std::unexpected(std::move(checked.error()));
    }
    out = std::move(*checked);
    return {};
}

}  // namespace
}  // namespace vornhall::content::sounds
