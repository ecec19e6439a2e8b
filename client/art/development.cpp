/*
 * Turns a list of asset paths into a pack of generated placeholder models, textures and sounds.
 * build_development_pack gathers the list with development_request and hands it to build_pack,
 * which works through it as a queue. A path is matched to a placeholder and made by add_placed,
 * which may append further paths, such as a model's textures. Failures are collected over the
 * whole queue, so one run reports them together. The sound tables are filled, and the pack
 * finished, when there are none.
 */
#include "client/art/development.hpp"

#include <deque>
#include <map>
#include <set>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "client/art/figure.hpp"
#include "client/art/program_paths.hpp"
#include "client/art/props.hpp"
#include "client/art/references.hpp"
#include "client/art/rules.hpp"
#include "client/art/textures.hpp"
#include "client/viewer/roster.hpp"
#include "content/error.hpp"
#include "content/pack/build.hpp"
#include "content/sounds/builtin_sounds.hpp"

namespace vornhall::art {

namespace {

/// Frames of a pool's water, numbered 00 up.
inline constexpr std::uint32_t water_frames = 45;

/// The texture paths a model names.
std::vector<std::string> texture_paths(const wc3::ModelAsset& model) {
    std::vector<std::string> paths;
    for (const wc3::Texture& slot : model.textures) {
        if (const auto* path = std::get_if<wc3::texture_source::Path>(&slot.source)) {
            paths.push_back(path->path);
        }
    }
    return paths;
}

/// The later frames of a water frame 00: the same path with 01 to 44 in place of 00.
std::vector<std::string> later_frames(const std::string& path) {
    // The search starts after the last slash, so a dot in a folder name is not taken for the
    // extension. In a path without a slash, npos + 1 wraps to 0 and the whole string is searched.
    const std::size_t dot = path.find('.', path.find_last_of('/') + 1);
    const std::size_t end = dot == std::string::npos ? path.size() : dot;
    // The length test comes first because end - 2 would wrap for a shorter path. In
    // "placeholder/water/water00.dds" end is the index of the dot and the two characters before it
    // are "00"; a path with other characters there has no later frames.
    if (end < 2 || path.compare(end - 2, 2, "00") != 0) {
        return {};
    }
    std::vector<std::string> frames;
    for (std::uint32_t n = 1; n < water_frames; ++n) {
        std::string frame = path;
        // Two digits replace two, so the rest of the path is untouched: n = 7 turns "water00.dds"
        // into "water07.dds".
        frame.replace(end - 2, 2, fmt::format("{:02}", n));
        frames.push_back(std::move(frame));
    }
    return frames;
}

wc3::SoundRow row_of(SoundKind kind) {
    wc3::SoundRow row;
    row.sound_files = {sound_path(kind)};
    row.volume = 1.0F;
    row.pitch = 1.0F;
    row.pitch_variance = is_loop(kind) ? 0.0F : 0.05F;
    // NOTE: blows, bursts and hums happen somewhere in the arena; clicks, chimes and music are
    // the interface's and are heard alike everywhere.
    row.positional = kind == SoundKind::Thump || kind == SoundKind::Noise || kind == SoundKind::Hum;
    row.min_distance = 600.0F;
    row.max_distance = 4000.0F;
    return row;
}

// Rows go in before the entries that name them: the labels stored for spells, auras and swings
// below are those of the first loop. Entries are assigned by key, so a repeated name keeps the
// last one written.
void fill_sound_tables(const PackRequest& request, wc3::ManifestAsset& manifest) {
    for (const SoundKind kind : all_sounds()) {
        manifest.sounds[sound_label(kind)] = row_of(kind);
    }
    // Runs after the generated rows, so a requested label equal to one of theirs replaces that
    // row.
    for (const std::string& label : request.labels) {
        manifest.sounds[label] = row_of(label_sound(label));
    }
    for (const auto& [name, style] : request.spells) {
        wc3::SpellSounds sounds;
        // An Instant spell passes both style tests unmatched and keeps the default cast and
        // channel entries; goes_off and lands are set whatever the style.
        if (style == SpellStyle::CastTime) {
            sounds.cast = sound_label(SoundKind::Chime);
        }
        sounds.goes_off = sound_label(SoundKind::Click);
        sounds.lands = sound_label(SoundKind::Thump);
        if (style == SpellStyle::Channel) {
            sounds.channel = sound_label(SoundKind::Hum);
        }
        manifest.spell_sounds[name] = sounds;
    }
    for (const auto& [name, harmful] : request.auras) {
        manifest.aura_sounds[name] = sound_label(harmful ? SoundKind::Noise : SoundKind::Chime);
    }
    for (const std::string& name : request.swingers) {
        manifest.swing_sounds[name] =
            wc3::SwingSounds{sound_label(SoundKind::Thump), sound_label(SoundKind::Noise)};
    }
}

/// The pack's own paths: one of each figure, prop and kind of texture, and the sounds.
std::vector<std::string> base_set() {
    std::vector<std::string> paths;
    for (const auto variants :
         {class_figures(), pet_figures(), critter_figures(), town_figures()}) {
        for (const FigureVariant& v : variants) {
            paths.push_back(fmt::format("placeholder/units/{}.mdx", v.name));
        }
    }
    for (const PropKind kind : all_props()) {
        paths.push_back(kind == PropKind::Wall
                            ? std::string("placeholder/buildings/wall.mdx")
                            : fmt::format("placeholder/models/{}.mdx", prop_word(kind)));
    }
    for (const std::string_view ground :
         {"grass", "dirt", "rock", "sand", "snow", "cobble_small"}) {
        paths.push_back(fmt::format("placeholder/terrainart/{}.dds", ground));
    }
    // Water is listed by frame 00 alone, since add_placed queues the later frames when it draws a
    // water frame 0.
    for (const std::string_view texture :
         {"placeholder/terrainart/rock_cliff.dds", "placeholder/textures/wall.dds",
          "placeholder/textures/brick.dds", "placeholder/textures/ceiling.dds",
          "placeholder/textures/cliff.dds", "placeholder/environment/sky.dds",
          "placeholder/water/water00.dds", "placeholder/splats/ring.dds"}) {
        paths.emplace_back(texture);
    }
    for (const FigureVariant& v : town_figures()) {
        paths.push_back(fmt::format("placeholder/portraits/{}.dds", v.name));
    }
    for (const FigureVariant& v : class_figures()) {
        paths.push_back(fmt::format("placeholder/icons/{}.dds", v.name));
    }
    for (const SoundKind kind : all_sounds()) {
        paths.push_back(sound_path(kind));
    }
    return paths;
}

/// Makes the file of one placed path; queues the textures a model names.
std::expected<void, std::string> add_placed(PackBuilder& pack, const std::string& path,
                                            const Placeholder& placeholder,
                                            std::deque<std::string>& queue) {
    // The alternative held by the placeholder picks one branch. Adding a model can fail and ends
    // the call with its error; an alternative without a branch adds nothing and still counts as
    // success.
    if (const auto* figure = std::get_if<FigurePlaceholder>(&placeholder)) {
        FigureTextures textures;
        textures.skin = figure_skin_path(figure->variant.name);
        wc3::ModelAsset model = build_figure(path, figure->variant.shape, textures);
        // Read before the model is moved into the pack, as it can't be relied on afterwards. The
        // paths are queued once add_model has succeeded, so a rejected model asks for no textures.
        const std::vector<std::string> needed = texture_paths(model);
        if (auto added = pack.add_model(path, std::move(model)); !added) {
            return std::unexpected(added.error());
        }
        queue.insert(queue.end(), needed.begin(), needed.end());
    } else if (const auto* prop = std::get_if<PropPlaceholder>(&placeholder)) {
        wc3::ModelAsset model = build_prop(path, prop->kind);
        const std::vector<std::string> needed = texture_paths(model);
        if (auto added = pack.add_model(path, std::move(model)); !added) {
            return std::unexpected(added.error());
        }
        queue.insert(queue.end(), needed.begin(), needed.end());
    } else if (const auto* texture = std::get_if<TexturePlaceholder>(&placeholder)) {
        pack.add_texture(path, draw_texture(texture->recipe));
        // The test for frame 0 keeps the later frames from queueing the series again; build_pack
        // would skip the repeats, but they would still pass through the queue.
        if (texture->recipe.kind == TextureKind::Water && texture->recipe.frame == 0) {
            const std::vector<std::string> frames = later_frames(path);
            queue.insert(queue.end(), frames.begin(), frames.end());
        }
    } else if (const auto* sound = std::get_if<SoundPlaceholder>(&placeholder)) {
        pack.add_sound(path, encode_wav(synthesise(sound->kind), sound_rate));
    }
    return {};
}

}  // namespace

// Labels and paths both derive from sound_name. base_set queues the same sound_path that row_of
// stores, which ties a row to a file the pack makes.
std::string sound_label(SoundKind kind) { return fmt::format("placeholder.{}", sound_name(kind)); }

std::string sound_path(SoundKind kind) {
    return fmt::format("placeholder/sound/{}.wav", sound_name(kind));
}

// "Blade's Edge" becomes "blade-s-edge". Neighbouring dashes are not merged, so two spaces give
// two dashes, and an empty name gives an empty slug.
std::string arena_slug(std::string_view name) {
    std::string slug;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the next comparison
        // without this cast.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            // NOTE: one '-' for the whole character: skip its continuation bytes.
            while (i + 1 < name.size() &&
                   (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) {
                ++i;
            }
            slug += '-';
        } else if (c >= 'A' && c <= 'Z') {
            slug += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug += static_cast<char>(c);
        } else {
            slug += '-';
        }
    }
    return slug;
}

std::expected<AssetPack, std::vector<std::string>> build_pack(const PackRequest& request) {
    PackBuilder pack;
    std::vector<std::string> failures;
    std::deque<std::string> queue(request.paths.begin(), request.paths.end());
    // Models can share textures and the request lists overlap, so a path may be queued many times;
    // the first arrival is handled and the rest are dropped here.
    std::set<std::string> done;
    while (!queue.empty()) {
        // Moved out first, because pop_front destroys the element.
        const std::string path = std::move(queue.front());
        queue.pop_front();
        if (!done.insert(path).second) {
            continue;
        }
        std::optional<Placeholder> placeholder = place(path);
        // A hint replaces whatever the path rules found, even nothing. A hint whose variant is
        // unknown leaves the result of place as it was.
        if (const auto hint = request.figures.find(path); hint != request.figures.end()) {
            if (const std::optional<FigureVariant> variant = find_figure_variant(hint->second)) {
                placeholder = FigurePlaceholder{*variant};
            }
        }
        // A failed path does not stop the loop; the remaining ones are still tried so that their
        // errors are reported too.
        if (!placeholder) {
            failures.push_back(fmt::format("{}: no path rule places it", path));
            continue;
        }
        if (std::expected<void, std::string> added = add_placed(pack, path, *placeholder, queue);
            !added) {
            failures.push_back(fmt::format("{}: {}", path, added.error()));
        }
    }
    if (!failures.empty()) {
        return std::unexpected(std::move(failures));
    }
    // Reached when no path failed. It must come before finish, which consumes the builder and the
    // manifest in it.
    fill_sound_tables(request, pack.manifest());
    return std::move(pack).finish();
}

std::expected<PackRequest, std::string> development_request() {
    const auto content = content::assemble_builtin_content();
    if (!content) {
        return std::unexpected(fmt::format("the built-in content is invalid: {}",
                                           content::fmt_content_error(content.error())));
    }
    PackRequest request;
    for (AssetReference& reference : builtin_references()) {
        request.paths.push_back(std::move(reference.path));
    }
    const std::vector<std::string> base = base_set();
    request.paths.insert(request.paths.end(), base.begin(), base.end());
    const std::vector<std::string> program = program_asset_paths();
    request.paths.insert(request.paths.end(), program.begin(), program.end());
    // NOTE: the model viewer shows its own heroes and spell effects, some of which no
    // built-in text names.
    const std::vector<std::string> viewer_paths = viewer::viewer_model_paths();
    request.paths.insert(request.paths.end(), viewer_paths.begin(), viewer_paths.end());
    // The name goes through arena_slug: a map called "Stone Court" asks for
    // "lightmaps/stone-court/ground".
    for (const content::ZizorGeometry& map : content->maps) {
        request.paths.push_back(fmt::format("lightmaps/{}/ground", arena_slug(map.name)));
    }
    // A hint changes how a path is made but does not queue it, so it takes effect if the model
    // path is also in request.paths. Classes sharing a model path would leave the last one's id.
    for (const content::ClassEntry& entry : content->classes) {
        request.figures[entry.model] = entry.id;
    }
    for (const content::SpellEntry& spell : content->spells) {
        // Kinds other than CastTime and Channel fall through to Instant.
        const SpellStyle style =
            spell.cast.kind == content::SpellCast::Kind::CastTime  ? SpellStyle::CastTime
            : spell.cast.kind == content::SpellCast::Kind::Channel ? SpellStyle::Channel
                                                                   : SpellStyle::Instant;
        request.spells.emplace_back(spell.id, style);
    }
    for (const content::AuraEntry& aura : content->auras) {
        request.auras.emplace_back(aura.id, aura.harmful);
        // The form is tested before its swing is read, as an aura may have none. Auras and pets
        // share one list and so end up in one swing table.
        if (aura.form && aura.form->swing) {
            request.swingers.push_back(aura.id);
        }
    }
    for (const content::PetEntry& pet : content->pets) {
        if (pet.auto_attack) {
            request.swingers.push_back(pet.id);
        }
    }
    const auto sounds =
        content::sounds::parse_sounds(content::sounds::builtin_sounds_text(), *content);
    if (!sounds) {
        return std::unexpected(fmt::format("the built-in sounds are invalid: {}",
                                           content::fmt_content_error(sounds.error())));
    }
    request.labels = sound_labels(*sounds);
    return request;
}

std::expected<AssetPack, std::vector<std::string>> build_development_pack() {
    std::expected<PackRequest, std::string> request = development_request();
    if (!request) {
        // The single message is wrapped in a list so that callers get the same error type from
        // both stages.
        return std::unexpected(std::vector<std::string>{request.error()});
    }
    return build_pack(*request);
}

}  // namespace vornhall::art
