/*
 * Checks that the placeholder asset packs, textures and sounds built in memory survive a trip
 * through the loaders that decode them. Most pack tests look a source path up in the manifest, use
 * the listed file's own path as the key into the pack's bytes, decode those bytes and compare the
 * result with the model or size that went in. One test writes a pack to disk twice to pin down
 * which files a rewrite keeps and which it drops. The texture and sound tests walk over kinds, so
 * they check general properties such as mip counts, atlas layout and loop seams.
 */
#include "client/art/fixtures.hpp"

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/sound.hpp"

#include "client/art/sounds.hpp"
#include "client/art/textures.hpp"
#include "client/wc3/format/loaders.hpp"
#include "content/pack/build.hpp"

namespace vornhall::art {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder. Ids get reused, so leftovers under the same name are removed first. The folder
    // itself is not created here; the code that writes into it has to do that. Two objects with
    // the same name in one process would share a folder.
    explicit TempFolder(std::string_view name)
        : path_(fs::temp_directory_path() /
                (std::string(name) + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector, so a missing
// file shows up as a mismatch in the caller's comparison.
std::vector<std::uint8_t> read_file(const fs::path& path) {
    // Binary mode stops platforms that translate line endings from changing the bytes.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Fixtures, MinimalPackReadsBackThroughTheLoaders) {
    const AssetPack pack = minimal_pack();
    // The manifest is decoded from the stored bytes instead of being taken from `pack.manifest`,
    // so the comparison below covers both the writing and the reading of it.
    const auto manifest = wc3::decode_manifest_asset(pack.files.at("manifest.bin"));
    ASSERT_TRUE(manifest.has_value()) << wc3::to_string(manifest.error());
    EXPECT_EQ(*manifest, pack.manifest);

    // `find_file` goes from the source path to the manifest entry, and the entry's `path` is then
    // the key into `pack.files`. The two paths are not interchangeable.
    const wc3::ManifestFile* model = wc3::find_file(*manifest, minimal_model_path);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(std::holds_alternative<wc3::file_kind::Model>(model->kind));
    const auto loaded = wc3::decode_model_asset(pack.files.at(model->path));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->warnings.empty());
    EXPECT_EQ(loaded->model, minimal_model());
    // The manifest's size counts the encoded bytes as stored, not the decoded model.
    EXPECT_EQ(model->size, pack.files.at(model->path).size());

    const wc3::ManifestFile* texture = wc3::find_file(*manifest, minimal_texture_path);
    ASSERT_NE(texture, nullptr);
    // The texture alternative carries the width and height, which must agree with what the decoder
    // finds in the image further down.
    const auto* size = std::get_if<wc3::file_kind::Texture>(&texture->kind);
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(texture->path.ends_with(".mip.png"));
    const auto image = wc3::decode_mip_texture(pack.files.at(texture->path), {});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, size->width);
    EXPECT_EQ(image->height, size->height);
    EXPECT_EQ(image->mip_level_count, 7U);  // 64 down to 1
}

TEST(Fixtures, SkinnedPackReadsBackWithItsTwoGeosetsAndTheirExtraSets) {
    const AssetPack pack = skinned_pack();
    const wc3::ManifestFile* model = wc3::find_file(pack.manifest, skinned_model_path);
    ASSERT_NE(model, nullptr);
    const auto loaded = wc3::decode_model_asset(pack.files.at(model->path));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->warnings.empty());
    EXPECT_EQ(loaded->model, skinned_model());
    ASSERT_EQ(loaded->model.geosets.size(), 2U);
    // Every geoset must carry a second set of texture coordinates, and one shade value for each
    // vertex position.
    for (const wc3::Geoset& geoset : loaded->model.geosets) {
        EXPECT_EQ(geoset.uv_sets.size(), 2U);
        EXPECT_EQ(geoset.vertex_shade.size(), geoset.positions.size());
    }
    const wc3::ManifestFile* texture = wc3::find_file(pack.manifest, skinned_texture_path);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(std::holds_alternative<wc3::file_kind::Texture>(texture->kind));
}

// Only the encoded manifest is unreadable here. The manifest struct in the pack and the model's
// bytes stay usable, which is why the lookup below goes through `pack.manifest`.
TEST(Fixtures, BrokenManifestFailsToLoadWhileItsFilesStillDo) {
    const AssetPack pack = broken_manifest_pack();
    const auto manifest = wc3::decode_manifest_asset(pack.files.at("manifest.bin"));
    ASSERT_FALSE(manifest.has_value());
    // Just the start of the message is compared, so the detail that follows it can change freely.
    EXPECT_TRUE(wc3::to_string(manifest.error()).starts_with("corrupt manifest payload"));
    const wc3::ManifestFile* model = wc3::find_file(pack.manifest, minimal_model_path);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(wc3::decode_model_asset(pack.files.at(model->path)).has_value());
}

TEST(Fixtures, ScenePackListsTheScenesPathsAndItsUnitSwingsFastestWhereItSays) {
    const AssetPack pack = scene_pack();
    // Two of the paths come from the built-in content, so the test follows along when a class or
    // pet there gets another model.
    const auto content = content::assemble_builtin_content();
    ASSERT_TRUE(content.has_value());
    std::vector<std::string> paths = {std::string(golem_statue_path),
                                      std::string(polymorph_puff_path),
                                      std::string(undead_dissipate_path)};
    // `front` and `back` need at least one class and one pet in the content.
    paths.push_back(content->classes.front().model);
    paths.push_back(content->pets.back().model);
    for (const std::string& path : paths) {
        // Adds the path to each failure message in this round, since the checks below do not print
        // it themselves.
        SCOPED_TRACE(path);
        const wc3::ManifestFile* listed = wc3::find_file(pack.manifest, path);
        ASSERT_NE(listed, nullptr);
        const auto loaded = wc3::decode_model_asset(pack.files.at(listed->path));
        ASSERT_TRUE(loaded.has_value());
        EXPECT_TRUE(loaded->warnings.empty());
        EXPECT_EQ(loaded->model, scene_unit_model(path));
    }
    // This path has to stay out of the pack: a lookup that finds nothing gives null, and that is
    // the case it stands for.
    EXPECT_EQ(wc3::find_file(pack.manifest, missing_model_path), nullptr);
    EXPECT_NE(wc3::find_file(pack.manifest, scene_texture_path), nullptr);

    // Each attack's fastest stretch of the hand ends at the named instant.
    const wc3::ModelAsset unit = scene_unit_model("unit");
    // The hand is fetched by index, so the name check guards against a change in the order of the
    // nodes.
    const wc3::Node& hand = unit.nodes.at(1);
    EXPECT_EQ(hand.name, "Hand Right");
    ASSERT_TRUE(hand.translation.has_value());
    const std::vector<wc3::Key<wc3::Vec3>>& keys = hand.translation->keys;
    // Counted so that the loop cannot pass by finding no attack at all, for example after a
    // sequence is renamed.
    int attacks = 0;
    for (const wc3::Sequence& sequence : unit.sequences) {
        if (!sequence.name.starts_with("Attack")) {
            continue;
        }
        ++attacks;
        float fastest = 0.0F;
        std::uint32_t fastest_at = 0;
        for (std::size_t k = 1; k < keys.size(); ++k) {
            // The sequences share one track of keys, so a pair counts only if it lies wholly
            // inside this sequence. For a sequence from 1000 to 2000, the pair 900 and 1000 is
            // skipped because it starts too early.
            if (keys[k - 1].time < sequence.start || keys[k].time > sequence.end) {
                continue;
            }
            // Movement is measured along the first axis alone, so motion along the other two does
            // not count towards the speed.
            const float moved = std::abs(keys[k].value[0] - keys[k - 1].value[0]);
            // The key times must rise strictly, or this would divide by zero.
            const float speed = moved / static_cast<float>(keys[k].time - keys[k - 1].time);
            // A strict comparison keeps the earliest stretch when two are equally fast.
            if (speed > fastest) {
                fastest = speed;
                // The instant is the end of the stretch, counted from the sequence's start. With
                // keys at 1000, 1300 and 1400 holding 0, 3 and 23, the speeds are 0.01 and 0.2, so
                // a sequence starting at 1000 gives 400.
                fastest_at = keys[k].time - sequence.start;
            }
        }
        EXPECT_EQ(fastest_at, scene_swing_fastest_at) << sequence.name;
    }
    EXPECT_EQ(attacks, 2);
}

TEST(Fixtures, FilesAreNamedByTheirDigestAndFigurePackListsItsTextures) {
    const AssetPack pack = figure_pack();
    for (const auto& [source, file] : pack.manifest.files) {
        // Drops the folder in front of the name. A path without a slash stays whole, because `npos
        // + 1` wraps round to 0.
        const std::string name = file.path.substr(file.path.find('/') + 1);
        // Sixteen digits, a dash and at least one more character. The length is asserted first
        // because `name[16]` is read next.
        ASSERT_GT(name.size(), 17U) << source;
        EXPECT_EQ(name[16], '-') << source;
        // The first character that is not a lowercase hex digit must be the dash at index 16, so
        // everything before it is a digit: "0123456789abcdef-old.bin" gives 16.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 16U) << source;
    }
    const auto figure = wc3::decode_model_asset(
        pack.files.at(wc3::find_file(pack.manifest, figure_model_path)->path));
    ASSERT_TRUE(figure.has_value());
    for (const wc3::Texture& slot : figure->model.textures) {
        // Texture slots whose source is not a path have no file to look for and are passed over.
        if (const auto* path = std::get_if<wc3::texture_source::Path>(&slot.source)) {
            const wc3::ManifestFile* file = wc3::find_file(pack.manifest, path->path);
            ASSERT_NE(file, nullptr) << path->path;
            EXPECT_TRUE(std::holds_alternative<wc3::file_kind::Texture>(file->kind));
        }
    }
}

TEST(Fixtures, WritingAPackTwiceGivesTheSameFilesAndDropsStaleOnes) {
    TempFolder folder("art-pack");
    ASSERT_TRUE(write_pack(minimal_pack(), folder.path()));
    // This name has the form of a pack file, sixteen hex digits and a dash, but belongs to no file
    // of the pack, so the second write must remove it. "notes.txt" lacks that form and must
    // survive in the same folder.
    const fs::path stale = folder.path() / "models" / "0123456789abcdef-old.bin";
    const fs::path mine = folder.path() / "models" / "notes.txt";
    // The first write has to come before this, since it makes the "models" folder. The temporary
    // stream closes at the end of the statement, so the file is complete before the second write.
    std::ofstream(stale) << "old";
    std::ofstream(mine) << "kept";
    const std::vector<std::uint8_t> first = read_file(folder.path() / "manifest.bin");
    ASSERT_TRUE(write_pack(minimal_pack(), folder.path()));
    EXPECT_EQ(read_file(folder.path() / "manifest.bin"), first);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(mine));
    // The names are paths relative to the folder, and "manifest.bin" is one of them, so this also
    // compares the manifest on disk with the bytes in memory.
    for (const auto& [name, bytes] : minimal_pack().files) {
        EXPECT_EQ(read_file(folder.path() / name), bytes) << name;
    }
}

TEST(Textures, EveryKindLoadsThroughTheMipLoaderWithAFullChain) {
    // The loop relies on the kinds being numbered from 0 without gaps. A kind added after
    // `PanelButton` is not covered until the bound moves.
    for (int k = 0; k <= static_cast<int>(TextureKind::PanelButton); ++k) {
        const auto kind = static_cast<TextureKind>(k);
        const asset::Image drawn = draw_texture({.kind = kind});
        const auto loaded = wc3::decode_mip_texture(asset::encode_png(drawn), {});
        ASSERT_TRUE(loaded.has_value()) << k;
        const auto [w, h] = texture_size(kind);
        EXPECT_EQ(loaded->width, w) << k;
        EXPECT_EQ(loaded->height, h) << k;
        // The longer side decides the length of the chain. For 64 by 32, `bit_width(64)` is 7, so
        // 1 + 7 - 1 gives seven levels: 64, 32, 16, 8, 4, 2 and 1.
        EXPECT_EQ(loaded->mip_level_count, 1U + std::bit_width(std::max(w, h)) - 1U) << k;
        EXPECT_EQ(draw_texture({.kind = kind}), drawn) << "drawing is deterministic: " << k;
    }
}

TEST(Textures, TileAtlasesFollowTheGroundLayout) {
    struct Case {
        TextureKind kind;
        std::uint32_t columns;
    };
    for (const Case c : {Case{TextureKind::TileAtlas, 8}, Case{TextureKind::SmallAtlas, 4}}) {
        const asset::Image atlas = draw_texture({.kind = c.kind});
        // The layout is worked out from the image size alone: each cell is `pitch` wide, and its
        // inner tile of `inner` pixels starts `pad` pixels in.
        const AtlasLayout layout = atlas_layout(atlas.width, atlas.height);
        EXPECT_EQ(layout.columns, c.columns);
        // Reads the alpha byte, the last of a pixel's four, in the middle of a cell's inner tile.
        const auto alpha_at_centre = [&](std::uint32_t column, std::uint32_t row) {
            const std::uint32_t x = column * layout.pitch + layout.pad + layout.inner / 2;
            const std::uint32_t y = row * layout.pitch + layout.pad + layout.inner / 2;
            return (*atlas.data)[(std::size_t{y} * atlas.width + x) * 4 + 3];
        };
        // `s` and `t` run from 0 to 1 across the inner tile, with `t` growing downwards. Scaling
        // by `inner - 1` keeps 1 on the tile's last pixel: an inner size of 64 gives 63, not the
        // padding at 64.
        const auto alpha_at = [&](std::uint32_t column, std::uint32_t row, float s, float t) {
            const auto x = static_cast<std::uint32_t>(column * layout.pitch + layout.pad +
                                                      s * static_cast<float>(layout.inner - 1));
            const auto y = static_cast<std::uint32_t>(row * layout.pitch + layout.pad +
                                                      t * static_cast<float>(layout.inner - 1));
            return (*atlas.data)[(std::size_t{y} * atlas.width + x) * 4 + 3];
        };
        // Column and row together encode which corners carry the tile, two bits each: column 0 and
        // row 0 name none, column 3 and row 3 name all four.
        EXPECT_EQ(alpha_at_centre(0, 0), 0) << "no corner carries the tile";
        EXPECT_EQ(alpha_at_centre(3, 3), 255) << "every corner carries the tile";
        // Column 2 x SW + SE, row 2 x NW + NE: column 2 row 0 is the south-west corner alone,
        // the inner tile's bottom left in the image.
        EXPECT_EQ(alpha_at(2, 0, 0.0F, 1.0F), 255);
        // The opposite corner of the same cell, the north-east, must stay clear.
        EXPECT_EQ(alpha_at(2, 0, 1.0F, 0.0F), 0);
        // Row 1 is the north-east corner alone: the top right.
        EXPECT_EQ(alpha_at(0, 1, 1.0F, 0.0F), 255);
        EXPECT_EQ(alpha_at(0, 1, 0.0F, 1.0F), 0);
        // The columns past the fourth are filled cells. The small atlas has four columns, so this
        // loop does not run for it.
        for (std::uint32_t column = 4; column < layout.columns; ++column) {
            for (std::uint32_t row = 0; row < 4; ++row) {
                EXPECT_EQ(alpha_at_centre(column, row), 255);
            }
        }
    }
}

TEST(Sounds, EveryGeneratedSoundDecodesWithItsRateAndLength) {
    for (const SoundKind kind : all_sounds()) {
        const std::vector<std::uint8_t> wav = encode_wav(synthesise(kind), sound_rate);
        // The decoder takes `std::byte`, so the vector is viewed as bytes without a copy; `wav`
        // has to outlive the call.
        const auto sound = audio::decode_sound(std::as_bytes(std::span(wav)));
        ASSERT_TRUE(sound.has_value()) << sound_name(kind) << ": " << sound.error();
        // Written as a number instead of `sound_rate`, so a change of that constant is noticed
        // here.
        EXPECT_EQ((*sound)->sample_rate, 22050U);
        EXPECT_EQ((*sound)->channels, 1U);
        EXPECT_EQ((*sound)->frames(), sound_frames(kind));
        // At 22050 samples a second, these bounds allow from 2205 to 22050 frames.
        EXPECT_GE((*sound)->seconds(), 0.1);
        EXPECT_LE((*sound)->seconds(), 1.0);
    }
}

TEST(Sounds, LoopsJoinWithoutAJump) {
    for (const SoundKind kind : all_sounds()) {
        const std::vector<float> s = synthesise(kind);
        // A loop is judged by its seam, any other sound by its end: it must finish close to
        // silence, or stopping there would click.
        if (is_loop(kind)) {
            // The step from the last sample back to the first is no bigger than the steps inside.
            float largest = 0.0F;
            for (std::size_t i = 1; i < s.size(); ++i) {
                largest = std::max(largest, std::abs(s[i] - s[i - 1]));
            }
            EXPECT_LE(std::abs(s.front() - s.back()), largest) << sound_name(kind);
        } else {
            EXPECT_LT(std::abs(s.back()), 0.05F) << sound_name(kind) << " dies away";
        }
    }
}

}  // namespace
}  // namespace vornhall::art
