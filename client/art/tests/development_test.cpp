/*
 * Builds the development pack and checks it from both ends: that its manifest answers the paths,
 * spells, auras, pets, arenas and classes that ask for an asset, and that the bytes behind it
 * decode with the client's own readers. Most tests share one pack from development_pack() and, for
 * content ids, one from builtin_content(); both are const, so the tests need no order among them.
 * The usual path is a source key given to find_file, then the entry's own path looked up in
 * pack.files, then a decoder. Two tests call the builders themselves, to compare bytes and to see
 * a build fail.
 */
#include "client/art/development.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <variant>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/audio/sound.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/art/program_paths.hpp"
#include "client/art/references.hpp"
#include "client/art/rules.hpp"
#include "client/wc3/format/loaders.hpp"
#include "client/wc3/model/weapon_nodes.hpp"
#include "content/builtin/builtin_texts.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/sounds/builtin_sounds.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::art {
namespace {

/// The development pack, made once for the suite.
const AssetPack& development_pack() {
    // The static is filled on the first call, so a failed build is reported against whichever test
    // asks first. Later tests in the same process get the same empty pack without the messages,
    // and their lookups find nothing in it.
    static const AssetPack pack = [] {
        auto built = build_development_pack();
        if (!built) {
            for (const std::string& failure : built.error()) {
                ADD_FAILURE() << failure;
            }
            return AssetPack{};
        }
        // The result is a local about to be destroyed, so the pack is moved out of it and the file
        // bytes are not copied.
        return std::move(*built);
    }();
    return pack;
}

const content::Pack& builtin_content() {
    // Nothing is reported here when assembly fails: value() throws, the static stays unset, and
    // the next call tries again.
    static const content::Pack pack = content::assemble_builtin_content().value();
    return pack;
}

// Ties the two ways of stating a kind together: the AssetKind a reference or path asks for, and
// the alternative the manifest entry's variant holds. The switch has no default, so a compiler
// that warns about unhandled enumerators will point here when a kind is added.
bool is_kind(const wc3::ManifestFile& file, AssetKind kind) {
    switch (kind) {
        case AssetKind::Model:
            return std::holds_alternative<wc3::file_kind::Model>(file.kind);
        case AssetKind::Texture:
            return std::holds_alternative<wc3::file_kind::Texture>(file.kind);
        case AssetKind::Sound:
            return std::holds_alternative<wc3::file_kind::Sound>(file.kind);
    }
    // Reached only by a value outside the three cases, which then matches no file.
    return false;
}

TEST(DevelopmentPack, CoversEveryPathTheBuiltInTextsName) {
    const wc3::ManifestAsset& manifest = development_pack().manifest;
    const std::vector<AssetReference> references = builtin_references();
    // With no references the loop below would pass without checking anything.
    ASSERT_FALSE(references.empty());
    for (const AssetReference& reference : references) {
        const wc3::ManifestFile* file = wc3::find_file(manifest, reference.path);
        if (file == nullptr) {
            // A failure is added without leaving the test, so one run lists the missing paths
            // together; the else branch keeps the null entry from being dereferenced.
            ADD_FAILURE() << reference.path << " (named by " << reference.text
                          << ") is not in the development pack";
        } else {
            EXPECT_TRUE(is_kind(*file, reference.kind))
                << reference.path << " (named by " << reference.text << ") has the wrong kind";
        }
    }
}

TEST(DevelopmentPack, EveryFileReadsBackThroughTheClientsReaders) {
    const AssetPack& pack = development_pack();
    // The manifest is decoded from the packed bytes and the loop walks that copy, so the entries
    // checked are those a reader of the pack gets and not just those the builder held in memory.
    const auto manifest = wc3::decode_manifest_asset(pack.files.at("manifest.bin"));
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(*manifest, pack.manifest);
    for (const auto& [source, file] : manifest->files) {
        // The map key is the source name that callers ask for, while file.path is the name the
        // bytes are stored under. at() throws if the manifest lists a file the pack does not hold.
        const std::vector<std::uint8_t>& bytes = pack.files.at(file.path);
        EXPECT_EQ(file.size, bytes.size()) << source;
        if (std::holds_alternative<wc3::file_kind::Model>(file.kind)) {
            const auto model = wc3::decode_model_asset(bytes);
            ASSERT_TRUE(model.has_value()) << source;
            // The message is evaluated only when the expectation fails, that is when there is at
            // least one warning, so front() is never called on an empty list.
            EXPECT_TRUE(model->warnings.empty()) << source << ": " << model->warnings.front();
            // Every texture a model names is a texture of the pack.
            for (const wc3::Texture& slot : model->model.textures) {
                // Only slots with a path source can be looked up; a slot of another source names
                // no file and is passed over.
                if (const auto* path = std::get_if<wc3::texture_source::Path>(&slot.source)) {
                    const wc3::ManifestFile* texture = wc3::find_file(*manifest, path->path);
                    ASSERT_NE(texture, nullptr) << source << " names " << path->path;
                    EXPECT_TRUE(is_kind(*texture, AssetKind::Texture)) << path->path;
                }
            }
        } else if (const auto* size = std::get_if<wc3::file_kind::Texture>(&file.kind)) {
            // The alternative also carries the size the manifest promises, which is compared with
            // the size of the decoded image.
            const auto image = wc3::decode_mip_texture(bytes, {});
            ASSERT_TRUE(image.has_value()) << source;
            EXPECT_EQ(image->width, size->width) << source;
            EXPECT_EQ(image->height, size->height) << source;
            // A single level would mean that only the full-size image was stored; at least one
            // smaller level must follow it.
            EXPECT_GT(image->mip_level_count, 1U) << source;
        } else {
            ASSERT_TRUE(std::holds_alternative<wc3::file_kind::Sound>(file.kind)) << source;
            const auto sound = audio::decode_sound(std::as_bytes(std::span(bytes)));
            ASSERT_TRUE(sound.has_value()) << source;
            EXPECT_EQ((*sound)->sample_rate, sound_rate) << source;
            // The stored size must be two bytes a frame plus 44 that do not depend on the length:
            // a sound of 1000 frames takes exactly 2044 bytes.
            EXPECT_EQ((*sound)->frames() * 2 + 44, bytes.size()) << source;
        }
    }
}

TEST(DevelopmentPack, TwoBuildsGiveTheSameBytes) {
    // This calls the builder directly, because development_pack() would hand back the cached pack
    // and compare it with itself. The whole file map is compared, so names and contents both
    // count, and anything that varies from run to run in the build would show here.
    const auto again = build_development_pack();
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->files == development_pack().files);
}

TEST(DevelopmentPack, FillsTheSoundTablesForEveryBuiltInSpellAuraFormAndPet) {
    const wc3::ManifestAsset& manifest = development_pack().manifest;
    // Labels from spells, auras and pets are pooled here and checked against the sound rows at the
    // end. A label used by several of them is stored once, so its row is checked once.
    std::set<std::string> labels;
    for (const content::SpellEntry& spell : builtin_content().spells) {
        const wc3::SpellSounds* sounds = wc3::find_spell_sounds(manifest, spell.id);
        ASSERT_NE(sounds, nullptr) << spell.id;
        // Each of the four labels is optional; one that is unset asks for no row.
        for (const auto& label : {sounds->cast, sounds->goes_off, sounds->lands, sounds->channel}) {
            if (label) {
                labels.insert(*label);
            }
        }
        // This holds both ways: a channelled spell without a channel sound fails, and so does a
        // spell of another kind that has one.
        EXPECT_EQ(sounds->channel.has_value(), spell.cast.kind == content::SpellCast::Kind::Channel)
            << spell.id;
    }
    // Counts the forms and pets that swing, so that the test cannot pass with both swing branches
    // never entered.
    std::size_t swingers = 0;
    for (const content::AuraEntry& aura : builtin_content().auras) {
        const std::string* label = wc3::find_aura_sound(manifest, aura.id);
        ASSERT_NE(label, nullptr) << aura.id;
        labels.insert(*label);
        if (aura.form && aura.form->swing) {
            // Forms and pets go through the same swing lookup, a form under its aura's id and a
            // pet under its own.
            ASSERT_NE(wc3::find_swing_sounds(manifest, aura.id), nullptr) << aura.id;
            ++swingers;
        }
    }
    for (const content::PetEntry& pet : builtin_content().pets) {
        if (pet.auto_attack) {
            const wc3::SwingSounds* swing = wc3::find_swing_sounds(manifest, pet.id);
            ASSERT_NE(swing, nullptr) << pet.id;
            labels.insert(swing->hit);
            ++swingers;
        }
    }
    EXPECT_GT(swingers, 0U);
    // Every label has a row, and every row's files are sounds of the pack.
    for (const std::string& label : labels) {
        const wc3::SoundRow* row = wc3::find_sound(manifest, label);
        ASSERT_NE(row, nullptr) << label;
        // A row without files would get through the loop below unnoticed, so it is refused first.
        ASSERT_FALSE(row->sound_files.empty()) << label;
        for (const std::string& file : row->sound_files) {
            const wc3::ManifestFile* entry = wc3::find_file(manifest, file);
            ASSERT_NE(entry, nullptr) << file;
            EXPECT_TRUE(is_kind(*entry, AssetKind::Sound)) << file;
        }
    }
}

TEST(DevelopmentPack, GivesEveryRowTheSoundsTextNamesASoundOfThePack) {
    const wc3::ManifestAsset& manifest = development_pack().manifest;
    // The sounds text is parsed against the built-in content, the same content the other tests
    // take their ids from.
    const auto sounds =
        content::sounds::parse_sounds(content::sounds::builtin_sounds_text(), builtin_content());
    ASSERT_TRUE(sounds.has_value());
    const std::vector<std::string> labels = sound_labels(*sounds);
    ASSERT_FALSE(labels.empty());
    // The click label is looked for by itself, since the loop below checks only what sound_labels
    // returns and would not notice that one being left out.
    EXPECT_NE(std::find(labels.begin(), labels.end(), *sounds->click), labels.end());
    for (const std::string& label : labels) {
        const wc3::SoundRow* row = wc3::find_sound(manifest, label);
        if (row == nullptr) {
            ADD_FAILURE() << "sound row " << label << " (named by the sounds text) has no row";
            // A missing row is noted and the loop goes on, so the other labels are still checked;
            // the assertion on a row's file, by contrast, ends the test.
            continue;
        }
        for (const std::string& file : row->sound_files) {
            const wc3::ManifestFile* entry = wc3::find_file(manifest, file);
            ASSERT_NE(entry, nullptr) << label << ": " << file;
            EXPECT_TRUE(is_kind(*entry, AssetKind::Sound)) << label << ": " << file;
        }
    }
}

TEST(DevelopmentPack, HasNeutralGroundLightmapsForTheBuiltInArenas) {
    const wc3::ManifestAsset& manifest = development_pack().manifest;
    for (const content::ZizorGeometry& map : builtin_content().maps) {
        // The key is put together from the map's name: a map called "Ruins of Lordaeron" needs
        // "lightmaps/ruins-of-lordaeron/ground". A change to arena_slug therefore moves the keys
        // the pack must hold.
        const std::string key = "lightmaps/" + arena_slug(map.name) + "/ground";
        const wc3::ManifestFile* file = wc3::find_file(manifest, key);
        ASSERT_NE(file, nullptr) << key;
        EXPECT_TRUE(is_kind(*file, AssetKind::Texture)) << key;
    }
}

TEST(DevelopmentPack, ShowsEachClassModelAsItsClassesFigure) {
    const AssetPack& pack = development_pack();
    for (const content::ClassEntry& entry : builtin_content().classes) {
        const wc3::ManifestFile* file = wc3::find_file(pack.manifest, entry.model);
        ASSERT_NE(file, nullptr) << entry.model;
        const auto model = wc3::decode_model_asset(pack.files.at(file->path));
        ASSERT_TRUE(model.has_value()) << entry.model;
        // Texture slot 0 has to be the skin, and has to name it by path: at() throws if the model
        // has no textures, and std::get throws if the slot has another kind of source.
        const auto& skin = std::get<wc3::texture_source::Path>(model->model.textures.at(0).source);
        // The skin path is worked out from the class id while the model path comes from the class
        // entry, so two classes whose models were swapped would fail here.
        EXPECT_EQ(skin.path, figure_skin_path(entry.id)) << entry.model;
    }
}

TEST(DevelopmentPack, TheClassModelsCarryTheWeaponsTheirTrailsFollow) {
    const auto looks =
        content::visuals::parse_visuals(content::builtin_visuals_text(), builtin_content());
    ASSERT_TRUE(looks.has_value()) << content::fmt_content_error(looks.error());
    // One expected weapon: the name of its node and the name of the node that must be its direct
    // parent.
    struct Held {
        std::string_view node;
        std::string_view hand;
    };
    // The held weapons stand in the order find_weapon_nodes returns them, because the two lists
    // are compared index by index.
    struct Case {
        std::string_view class_name;
        std::vector<Held> held;
    };
    // The rogue's trail names its two blades; the others name none, so the model's own weapon
    // node is found by its weapon point.
    const Case cases[] = {
        {"rogue", {{"blade_base", "Bone_Hand_Right"}, {"stand_blade_L", "Bone_Hand_Left"}}},
        {"warrior", {{"Bone_Weapon", "Bone_Hand_Right"}}},
        {"paladin", {{"Bone_Weapon", "Bone_Hand_Right"}}},
        {"shaman", {{"Bone_Weapon", "Bone_Hand_Right"}}},
        {"death_knight", {{"Bone_Weapon", "Bone_Hand_Right"}}},
    };
    // Every class whose look has a trail is one of the cases.
    for (const auto& [id, look] : looks->classes) {
        if (look.trail) {
            const std::string& name = builtin_content().classes.at(id).id;
            // Giving another class a trail without adding a case for it fails here, where
            // otherwise its model would go unchecked.
            EXPECT_TRUE(std::ranges::any_of(
                cases, [&name](const Case& c) { return c.class_name == name; }))
                << name << " has a weapon trail the pack's figure is not checked for";
        }
    }
    const AssetPack& pack = development_pack();
    for (const Case& c : cases) {
        const std::optional<content::ClassId> id =
            content::find_class_by_name(builtin_content(), c.class_name);
        ASSERT_TRUE(id.has_value()) << c.class_name;
        const content::ClassEntry& entry = builtin_content().classes.at(*id);
        const auto look = looks->classes.find(*id);
        ASSERT_NE(look, looks->classes.end()) << c.class_name;
        // The other half of the check above: each case must have a trail, so the case list and the
        // classes with trails match exactly. The trail is also dereferenced below, which needs it
        // to be set.
        ASSERT_TRUE(look->second.trail.has_value()) << c.class_name;
        const wc3::ManifestFile* file = wc3::find_file(pack.manifest, entry.model);
        ASSERT_NE(file, nullptr) << entry.model;
        const auto decoded = wc3::decode_model_asset(pack.files.at(file->path));
        ASSERT_TRUE(decoded.has_value()) << entry.model;
        const wc3::ModelAsset& model = decoded->model;
        // The search takes the weapon names the trail gives, and each result refers to its node by
        // index into this same model's nodes.
        const std::vector<wc3::TrailedWeapon> weapons =
            wc3::find_weapon_nodes(model, look->second.trail->weapons);
        // The counts have to agree before the loop, which indexes c.held with positions in weapons
        // and does no check of its own.
        ASSERT_EQ(weapons.size(), c.held.size()) << c.class_name;
        for (std::size_t i = 0; i < weapons.size(); ++i) {
            const wc3::TrailedWeapon& weapon = weapons[i];
            const wc3::Node& node = model.nodes.at(weapon.node);
            EXPECT_EQ(node.name, c.held[i].node) << c.class_name;
            ASSERT_TRUE(node.parent.has_value()) << node.name;
            const wc3::Node& hand = model.nodes.at(*node.parent);
            EXPECT_EQ(hand.name, c.held[i].hand) << node.name;
            // The weapon starts in the fist and reaches a good way forward of it.
            EXPECT_EQ(weapon.base, glm::vec3(hand.pivot[0], hand.pivot[1], hand.pivot[2]))
                << node.name;
            // Forward is +X here: with the fist at x = 5, the tip must lie beyond x = 25.
            EXPECT_GT(weapon.tip.x - weapon.base.x, 20.0F) << node.name;
        }
    }
}

TEST(DevelopmentPack, ListsTheFlameTheSceneryBurnsAtLights) {
    const wc3::ManifestFile* flame = wc3::find_file(
        development_pack().manifest,
        "war3.w3mod/doodads/cinematic/townburningfireemitter/townburningfireemitter.mdx");
    ASSERT_NE(flame, nullptr);
    const auto model = wc3::decode_model_asset(development_pack().files.at(flame->path));
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->model.particle_emitters.size(), 1U);
    // The sequence name is checked on the first entry, and at() throws if the model has no
    // sequences.
    EXPECT_EQ(model->model.sequences.at(0).name, "Stand");
}

/// The asset path literals of the program's sources below `folder` (tests, benchmarks, fuzz
/// targets and this folder's own code left out), each with where it stands.
std::vector<std::pair<std::string, std::string>> source_path_literals(const std::string& folder) {
    // The scan works on text, one line at a time, and does not parse C++. A path is found only
    // when it stands whole between two quotes on one line; one joined from pieces has to come from
    // program_asset_paths instead.
    std::vector<std::pair<std::string, std::string>> found;
    const std::filesystem::path root = test::source_path(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::filesystem::path& file = entry.path();
        // The generic form has forward slashes on each platform, which the folder tests below rely
        // on.
        const std::string relative = std::filesystem::relative(file, root).generic_string();
        // "art/" is matched only at the start, so it leaves out the folder directly below the
        // root, while the other three are matched at any depth.
        const bool is_left_out = relative.starts_with("art/") ||
                                 relative.find("tests/") != std::string::npos ||
                                 relative.find("bench/") != std::string::npos ||
                                 relative.find("fuzz/") != std::string::npos;
        if (!entry.is_regular_file() || is_left_out ||
            (file.extension() != ".cpp" && file.extension() != ".hpp")) {
            continue;
        }
        std::ifstream in(file);
        std::string line;
        // The count starts at 1 and goes up in the loop header, so lines skipped with continue are
        // still counted and the reported number is the one an editor shows.
        for (int number = 1; std::getline(in, line); ++number) {
            const std::size_t code = line.find_first_not_of(' ');
            // Blank lines and lines that are comments from the start are skipped, so a path quoted
            // only in such a comment asks nothing of the pack.
            if (code == std::string::npos || line.compare(code, 2, "//") == 0) {
                continue;
            }
            for (std::size_t open = line.find('"'); open != std::string::npos;) {
                const std::size_t close = line.find('"', open + 1);
                if (close == std::string::npos) {
                    break;
                }
                // The quotes themselves are left out: in x("abc") they stand at 2 and 6, so the
                // text starts at 3 and is 6 - 2 - 1 = 3 long.
                const std::string text = line.substr(open + 1, close - open - 1);
                // A literal counts when it has a known root and asset_kind gives it a kind, which
                // the caller later dereferences. A brace, space or backslash rules it out, so a
                // format template such as "wow/{}.blp" is not taken for a path.
                if ((text.starts_with("war3.w3mod/") || text.starts_with("wow/")) &&
                    asset_kind(text) && text.find_first_of("{ \\") == std::string::npos) {
                    found.emplace_back(text, fmt::format("{}/{}:{}", folder, relative, number));
                }
                // The search resumes after the closing quote, so quotes are taken in pairs: in
                // f("a", "b") the comma between the literals is never read as one.
                open = line.find('"', close + 1);
            }
        }
    }
    return found;
}

TEST(DevelopmentPack, CoversEveryPathTheProgramNames) {
    const wc3::ManifestAsset& manifest = development_pack().manifest;
    const std::vector<std::string> named = program_asset_paths();
    // A sample of paths that the list must hold itself. The scan further down could supply a path
    // the list had lost, so the list is checked before the two are joined.
    for (const std::string_view known :
         {"war3.w3mod/ui/glues/mainmenu/mainmenu3d/mainmenu3d.mdx",
          "war3.w3mod/units/creeps/golemstatue/golemstatue.mdx",
          "war3.w3mod/objects/spawnmodels/undead/undeaddissipate/undeaddissipate.mdx",
          "war3.w3mod/replaceabletextures/commandbuttons/btnspellbookbls.dds",
          "war3.w3mod/replaceabletextures/commandbuttons/btnscroll.dds",
          "war3.w3mod/replaceabletextures/commandbuttons/btnchestofgold.dds",
          "war3.w3mod/replaceabletextures/commandbuttons/btnengineeringupgrade.dds",
          "wow/interface/icons/inv_misc_fish_05.blp"}) {
        EXPECT_NE(std::find(named.begin(), named.end(), known), named.end()) << known;
    }
    // The list, and every path literal the sources hold, which the list may have missed.
    std::vector<std::pair<std::string, std::string>> paths;
    for (const std::string& path : named) {
        paths.emplace_back(path, "program_asset_paths");
    }
    for (const std::string folder : {"client", "content"}) {
        for (auto& literal : source_path_literals(folder)) {
            paths.push_back(std::move(literal));
        }
    }
    // Strictly more paths than the list has means that the scan found at least one literal; a
    // wrong source root would otherwise go unnoticed. Paths found twice are kept, each with its
    // own place for the message.
    ASSERT_GT(paths.size(), named.size());
    for (const auto& [path, where] : paths) {
        const wc3::ManifestFile* file = wc3::find_file(manifest, path);
        if (file == nullptr) {
            ADD_FAILURE() << path << " (named at " << where << ") is not in the development pack";
        } else {
            EXPECT_TRUE(is_kind(*file, *asset_kind(path))) << path << " has the wrong kind";
        }
    }
}

TEST(DevelopmentPack, TheMenuSceneCirclesItsCourtyard) {
    const AssetPack& pack = development_pack();
    const wc3::ManifestFile* file =
        wc3::find_file(pack.manifest, "war3.w3mod/ui/glues/mainmenu/mainmenu3d/mainmenu3d.mdx");
    ASSERT_NE(file, nullptr);
    const auto decoded = wc3::decode_model_asset(pack.files.at(file->path));
    ASSERT_TRUE(decoded.has_value());
    const wc3::ModelAsset& model = decoded->model;
    ASSERT_EQ(model.sequences.size(), 1U);
    EXPECT_EQ(model.sequences[0].name, "Stand");
    EXPECT_TRUE(model.sequences[0].looping);
    EXPECT_FALSE(model.particle_emitters.empty());
    ASSERT_EQ(model.cameras.size(), 1U);
    const wc3::Camera& camera = model.cameras[0];
    ASSERT_TRUE(camera.position_track.has_value());
    // Every key stands outside the pillars and above the ground, looking at the middle; the
    // path ends where it began, so the loop has no jump.
    const std::vector<wc3::Key<wc3::Vec3>>& keys = camera.position_track->keys;
    // The count also makes sure that front() and back() below have keys to return.
    ASSERT_GE(keys.size(), 8U);
    for (const wc3::Key<wc3::Vec3>& key : keys) {
        // The distance is taken in the ground plane from the origin, leaving height to the next
        // check: a key at (600, 800) is 1000 away and passes.
        EXPECT_GT(std::hypot(key.value[0], key.value[1]), 900.0F);
        EXPECT_GT(key.value[2], 100.0F);
    }
    EXPECT_EQ(keys.front().value, keys.back().value);
    // The last key falls exactly on the sequence's end, leaving no stretch after it without a key.
    EXPECT_EQ(keys.back().time, model.sequences[0].end);
    EXPECT_LT(std::hypot(camera.target[0], camera.target[1]), 1.0F);
    // A camera 1000 from the middle must see further than 2000, enough to reach past the middle to
    // a point equally far away on the other side.
    EXPECT_GT(camera.far_clip, 2.0F * std::hypot(keys.front().value[0], keys.front().value[1]));
}

TEST(DevelopmentPack, WaterFramesCountUpFrom00To44) {
    const wc3::ManifestAsset& manifest = development_pack().manifest;
    for (int frame = 0; frame < 45; ++frame) {
        // The frame number is padded to two digits, so frame 7 is asked for as water07.dds.
        const std::string key = fmt::format("placeholder/water/water{:02}.dds", frame);
        EXPECT_NE(wc3::find_file(manifest, key), nullptr) << key;
    }
    // The frame after the last must be absent, which fixes the count at 45 and not just at 45 or
    // more.
    EXPECT_EQ(wc3::find_file(manifest, "placeholder/water/water45.dds"), nullptr);
}

TEST(DevelopmentPack, ArenaSlugsGiveOneByteACharacter) {
    // Letters come out in lower case, and spaces and apostrophes each become a hyphen. The
    // accented letter is two bytes of UTF-8 but gives one hyphen, and the space after it gives
    // another, so hyphens in a row are not merged. An empty name gives an empty slug.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Ruins of Lordaeron", "ruins-of-lordaeron"},
        {"Ashamane's Fall", "ashamane-s-fall"},
        {"Caf\xC3\xA9 9", "caf--9"},
        {"", ""},
    };
    for (const auto& [name, slug] : cases) {
        EXPECT_EQ(arena_slug(name), slug) << name;
    }
}

TEST(DevelopmentPack, PathsNoRuleCoversFailByName) {
    // The middle path is one the rules do place, yet the result holds no pack: one path without a
    // rule fails the whole build. Both such paths are reported, in the order given, and not just
    // the first.
    const auto pack = build_pack({.paths = {"war3.w3mod/doodads/props/widget/widget.mdx",
                                            "placeholder/units/warrior.mdx", "readme.txt"}});
    ASSERT_FALSE(pack.has_value());
    EXPECT_EQ(pack.error(),
              (std::vector<std::string>{
                  "war3.w3mod/doodads/props/widget/widget.mdx: no path rule places it",
                  "readme.txt: no path rule places it"}));
}

}  // namespace
}  // namespace vornhall::art
