/*
 * Describes to the RON reader how the sound records are written and reads a whole text into a
 * `Sounds` record. Each record type has a constant table of fields, each required or with a
 * default, and a descriptor that joins the table to the record's name; its `read_value` overload
 * hands that descriptor to `ron::read_record`. Nothing here judges the values, so a record that
 * reads well may still be refused by `check_sounds`.
 */
#include "content/sounds/sounds_file.hpp"

#include <utility>

#include "engine/ron/read.hpp"
#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content::sounds {

namespace {

// A sound written with only its file gets volume 1.0, the top of the range that `check_file_sound`
// accepts. A volume of 7.0 is read without complaint and refused there.
constexpr ron::Field<FileSound> file_sound_fields[] = {
    ron::required<&FileSound::file>("file"),
    ron::with_default<&FileSound::volume>("volume"),
};
constexpr ron::RecordDesc<FileSound> file_sound_desc{"FileSound", file_sound_fields};

// The two required fields must be written, yet may be written blank; `check_classes` catches that
// later.
constexpr ron::Field<ClassSounds> class_sounds_fields[] = {
    ron::required<&ClassSounds::voice>("voice"),
    ron::required<&ClassSounds::voice_folder>("voice_folder"),
    ron::with_default<&ClassSounds::blow>("blow"),
};
constexpr ron::RecordDesc<ClassSounds> class_sounds_desc{"ClassSounds", class_sounds_fields};

// A swing without `crit` reads as none, which stays distinct from a kit number of 0.
constexpr ron::Field<FormSwing> form_swing_fields[] = {
    ron::required<&FormSwing::hit>("hit"),
    ron::with_default<&FormSwing::crit>("crit"),
};
constexpr ron::RecordDesc<FormSwing> form_swing_desc{"FormSwing", form_swing_fields};

constexpr ron::Field<CalloutSound> callout_sound_fields[] = {
    ron::required<&CalloutSound::row>("row"),
    ron::with_default<&CalloutSound::volume>("volume"),
    ron::with_default<&CalloutSound::pitch>("pitch"),
};
constexpr ron::RecordDesc<CalloutSound> callout_sound_desc{"CalloutSound", callout_sound_fields};

// The key in the text is `catch`, while the member ends in an underscore because `catch` is a C++
// keyword. The two spellings must not be made alike.
constexpr ron::Field<FishingSounds> fishing_sounds_fields[] = {
    ron::with_default<&FishingSounds::cast>("cast"),
    ron::with_default<&FishingSounds::nibble>("nibble"),
    ron::with_default<&FishingSounds::bite>("bite"),
    ron::with_default<&FishingSounds::catch_>("catch"),
    ron::with_default<&FishingSounds::rare_catch>("rare_catch"),
    ron::with_default<&FishingSounds::escape>("escape"),
    ron::with_default<&FishingSounds::eat>("eat"),
    ron::with_default<&FishingSounds::water>("water"),
};
constexpr ron::RecordDesc<FishingSounds> fishing_sounds_desc{"FishingSounds",
                                                             fishing_sounds_fields};

// NOTE: the fields in the record's declared order, which the unknown-field error lists.
constexpr ron::Field<Sounds> sounds_fields[] = {
    ron::with_default<&Sounds::classes>("classes"),
    ron::with_default<&Sounds::strikes>("strikes"),
    ron::with_default<&Sounds::pulses>("pulses"),
    ron::with_default<&Sounds::goes_off_files>("goes_off_files"),
    ron::with_default<&Sounds::pets>("pets"),
    ron::with_default<&Sounds::crit>("crit"),
    ron::with_default<&Sounds::goes_off>("goes_off"),
    ron::with_default<&Sounds::casting>("casting"),
    ron::with_default<&Sounds::areas>("areas"),
    ron::with_default<&Sounds::passages>("passages"),
    ron::with_default<&Sounds::jump>("jump"),
    ron::with_default<&Sounds::fishing>("fishing"),
    ron::with_default<&Sounds::click>("click"),
    ron::with_default<&Sounds::match_found>("match_found"),
    ron::with_default<&Sounds::error>("error"),
    ron::with_default<&Sounds::victory>("victory"),
    ron::with_default<&Sounds::defeat>("defeat"),
    ron::with_default<&Sounds::rating_chime>("rating_chime"),
    ron::with_default<&Sounds::callouts>("callouts"),
    ron::with_default<&Sounds::interface>("interface"),
    ron::with_default<&Sounds::map_ambience>("map_ambience"),
    ron::with_default<&Sounds::prop_loops>("prop_loops"),
    ron::with_default<&Sounds::footstep>("footstep"),
    ron::with_default<&Sounds::ambience>("ambience"),
    ron::with_default<&Sounds::music>("music"),
    ron::with_default<&Sounds::lobby_music>("lobby_music"),
    ron::with_default<&Sounds::wow_spells>("wow_spells"),
    ron::with_default<&Sounds::wow_auras>("wow_auras"),
    ron::with_default<&Sounds::wow_swings>("wow_swings"),
};
// This name is the one that may stand before the record in the text, so changing it changes what
// texts are accepted.
constexpr ron::RecordDesc<Sounds> sounds_desc{"Sounds", sounds_fields};

}  // namespace

// The overloads stand outside the unnamed namespace because the header declares them for other
// code, while the tables they use stay private here.
ron::Status read_value(ron::Reader& reader, FileSound& out) {
    return ron::read_record(reader, file_sound_desc, out);
}

ron::Status read_value(ron::Reader& reader, ClassSounds& out) {
    return ron::read_record(reader, class_sounds_desc, out);
}

ron::Status read_value(ron::Reader& reader, FormSwing& out) {
    return ron::read_record(reader, form_swing_desc, out);
}

ron::Status read_value(ron::Reader& reader, CalloutSound& out) {
    return ron::read_record(reader, callout_sound_desc, out);
}

ron::Status read_value(ron::Reader& reader, FishingSounds& out) {
    return ron::read_record(reader, fishing_sounds_desc, out);
}

// All fields have defaults, so an empty record `()` gives a `Sounds` with empty maps and no
// sounds.
ron::Status read_value(ron::Reader& reader, Sounds& out) {
    return ron::read_record(reader, sounds_desc, out);
}

ron::Result<Sounds> read_sounds_text(std::string_view text) {
    return read_content_text<Sounds>(text);
}

}  // namespace vornhall::content::sounds
