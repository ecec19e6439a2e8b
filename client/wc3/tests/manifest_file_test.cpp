/*
 * Checks the manifest format through its writer and reader: manifests survive a round trip,
 * damaged headers and payloads give exact error texts, and lookups match keys byte for byte. Most
 * tests work on whole files, but a repeated key and an altered kind value need payloads built or
 * edited by hand. ManifestWithRepeats serves the first of these, reaching the encoder through its
 * own `wire_fields` overload.
 */
#include "client/wc3/format/manifest_file.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/wc3/format/binary_read.hpp"
#include "client/wc3/format/binary_write.hpp"
#include "client/wc3/format/manifest_layout.hpp"
#include "client/wc3/format/model_file.hpp"
#include "client/wc3/tests/fixtures.hpp"

namespace vornhall::wc3 {

/// The manifest's layout with the file table as a list of entries, so a key can repeat.
struct ManifestWithRepeats {
    std::string name;
    // A vector keeps duplicates and their order; its entries have to encode as the manifest's own
    // do, or the reader would refuse the payload.
    std::vector<std::pair<std::string, ManifestFile>> files;
    std::map<std::string, SoundRow> sounds;
    std::map<std::string, SpellSounds> spell_sounds;
    std::map<std::string, std::string> aura_sounds;
    std::map<std::string, SwingSounds> swing_sounds;
};
// The members must stand in the order of the manifest's payload. The argument carries only the
// type, and argument-dependent lookup finds the overload through the struct's namespace.
constexpr auto wire_fields(std::type_identity<ManifestWithRepeats>) {
    return std::tuple{&ManifestWithRepeats::name,        &ManifestWithRepeats::files,
                   &ManifestWithRepeats::sounds,      &ManifestWithRepeats::spell_sounds,
                   &ManifestWithRepeats::aura_sounds, &ManifestWithRepeats::swing_sounds};
}

namespace {

using ByteList = std::vector<std::uint8_t>;

// An unexpected success becomes the text `no error`, so it fails the comparison with a readable
// message.
std::string manifest_error(const ByteList& file) {
    const auto manifest = read_manifest_file(file);
    return manifest ? std::string("no error") : to_string(manifest.error());
}

TEST(ManifestFile, RandomManifestsRoundTrip) {
    fixtures::Random random(8);
    for (int i = 0; i < 10000; ++i) {
        const ManifestAsset manifest = fixtures::random_manifest(random);
        const ByteList file = write_manifest_file(manifest);
        const auto decoded = read_manifest_file(file);
        // ASSERT ends the test here, before the lines below dereference an empty result.
        ASSERT_TRUE(decoded.has_value()) << "manifest " << i;
        ASSERT_EQ(*decoded, manifest) << "manifest " << i;
        // Equal manifests could still come from different encodings, so the bytes are compared as
        // well.
        ASSERT_EQ(write_manifest_file(*decoded), file) << "manifest " << i;
    }
}

TEST(ManifestFile, EmptyManifestIsFourteenBytes) {
    const ByteList file = write_manifest_file({});
    // Four magic bytes, the version as four little-endian bytes, then one zero byte for the empty
    // name and one for each of the five empty tables: 4 + 4 + 6 = 14.
    EXPECT_EQ(file, (ByteList{'K', 'Y', 'R', 'I', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const auto read = read_manifest_file(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, ManifestAsset{});
}

TEST(ManifestFile, HeaderAndPayloadErrorTexts) {
    EXPECT_EQ(manifest_error({}), "not a manifest file (magic [])");
    // The first four bytes are right, but six bytes cannot hold the eight-byte header, so the
    // magic error lists all of them.
    EXPECT_EQ(manifest_error({'K', 'Y', 'R', 'I', 8, 0}),
              "not a manifest file (magic [75, 89, 82, 73, 8, 0])");
    EXPECT_EQ(manifest_error(write_model_file({})), "not a manifest file (magic [75, 89, 82, 77])");
    // A complete header with nothing after it passes the magic and version checks and fails as a
    // payload.
    EXPECT_EQ(manifest_error({'K', 'Y', 'R', 'I', 8, 0, 0, 0}),
              "corrupt manifest payload: " + std::string(payload_error_text));
    ByteList v7 = write_manifest_file({});
    // Byte 4 is the low byte of the version; the payload stays intact, so the refusal rests on the
    // version alone.
    v7[4] = 7;
    EXPECT_EQ(manifest_error(v7),
              "asset format version 7, but this build reads version 8; rebuild assets with "
              "`vornhall-convert-assets --out dist/assets`");
    ByteList extra = write_manifest_file({});
    // One byte beyond a complete payload is an error too: the reader must use up its input
    // exactly.
    extra.push_back(0);
    EXPECT_EQ(manifest_error(extra),
              "corrupt manifest payload: " + std::string(payload_error_text));
}

TEST(ManifestFile, RepeatedKeyKeepsTheLaterEntry) {
    ManifestWithRepeats repeats;
    // The repeated key stands first and last with another between, so the duplicates are not
    // neighbours; three entries become two.
    repeats.files = {{"units\\wolf.mdx", {"wolf_old.bin", file_kind::Model{}, 10}},
                     {"a.blp", {"a.mip.png", file_kind::Texture{64, 0}, 20}},
                     {"units\\wolf.mdx", {"wolf.bin", file_kind::Model{}, 30}}};
    // The header is joined on by hand because `write_manifest_file` takes a ManifestAsset, whose
    // file table cannot hold a key twice.
    const auto read =
        read_manifest_file(join_asset_file(MANIFEST_MAGIC, 8, encode_payload(repeats)));
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->files.size(), 2U);
    const ManifestFile* wolf = find_file(*read, "units\\wolf.mdx");
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->path, "wolf.bin");
    EXPECT_EQ(read->files.begin()->first, "a.blp");
}

TEST(ManifestFile, LookupsAreExactAndEveryKindReads) {
    ManifestAsset manifest;
    manifest.files = {{"Units\\Wolf.mdx", {"wolf.bin", file_kind::Model{}, 1}},
                      {"flat.blp", {"flat.mip.png", file_kind::Texture{128, 0}, 2}},
                      {"misc.txt", {"misc.txt", file_kind::Other{}, 3}},
                      {"howl.wav", {"howl.ogg", file_kind::Sound{}, 4}}};
    manifest.sounds = {{"Silence", SoundRow{{}, 1.0F, 1.0F, 0.0F, false, 0.0F, 0.0F}}};
    // The absent optionals here and the empty sound file list above take missing values through
    // the round trip as well.
    manifest.spell_sounds = {
        {"druid.rejuvenation", SpellSounds{"Rejuv", std::nullopt, std::nullopt, std::nullopt}}};
    manifest.aura_sounds = {{"mage.frost_nova", "FrostNova"}};
    manifest.swing_sounds = {{"hunter.wolf", SwingSounds{"WolfHit", std::nullopt}}};
    const auto read = read_manifest_file(write_manifest_file(manifest));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, manifest);
    // Differs from the stored key only in the case of two letters, which is enough to miss.
    EXPECT_EQ(find_file(*read, "units\\wolf.mdx"), nullptr);
    ASSERT_NE(find_file(*read, "Units\\Wolf.mdx"), nullptr);
    EXPECT_EQ(std::get<file_kind::Texture>(find_file(*read, "flat.blp")->kind).height, 0U);
    EXPECT_TRUE(std::holds_alternative<file_kind::Other>(find_file(*read, "misc.txt")->kind));
    EXPECT_TRUE(find_sound(*read, "Silence")->sound_files.empty());
    EXPECT_EQ(find_spell_sounds(*read, "druid.rejuvenation")->cast, "Rejuv");
    EXPECT_EQ(*find_aura_sound(*read, "mage.frost_nova"), "FrostNova");
    EXPECT_EQ(find_swing_sounds(*read, "hunter.wolf")->hit, "WolfHit");
    EXPECT_EQ(find_swing_sounds(*read, "hunter.cat"), nullptr);

    // The kind column is 2 bits a value and every value names a kind.
    ManifestAsset one;
    one.files = {{"x", {"y", file_kind::Model{}, 0}}};
    ByteList payload = encode_manifest_payload(one);
    // name(1) + entry count(1) + key length and text(2) + path length and text(2), then the kind.
    ASSERT_EQ(payload[6], 0);
    // The stored number must equal the variant's index, so reordering the alternatives of the kind
    // would change the meaning of existing files.
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
        ByteList changed = payload;
        changed[6] = kind;
        // The extra bytes go straight after the kind byte; without them the decoder would take the
        // bytes that follow for the dimensions.
        if (kind == 1) {
            // A texture brings its width and height columns (two one-value byte columns).
            changed.insert(changed.begin() + 7, {0x04, 0x05, 0x04, 0x06});
        }
        const auto read_kind = decode_payload<ManifestAsset>(changed);
        ASSERT_TRUE(read_kind.has_value()) << int{kind};
        EXPECT_EQ(read_kind->files.at("x").kind.index(), kind);
    }
}

TEST(FindByNameKey, MatchesTheWholeKeyByteForByte) {
    // The explicit length 3 keeps the zero byte inside the key; without it the string would end at
    // `x`, which is one of the misses below.
    const std::map<std::string, int> map{{"a/b.mdx", 1},   {"a/b.mdx2", 2},      {"A/b.mdx", 3},
                                         {"\xC3\xA9.blp", 4}, {std::string("x\0y", 3), 5}};
    struct Case {
        std::string key;
        // An address inside the map, so the lookup has to return a pointer to the stored value and
        // not to a copy.
        const int* found;
    };
    // The misses are close to stored keys: one character short, a trailing space, a backslash for
    // a slash, or a different last byte in a two-byte character.
    const std::vector<Case> cases = {
        {"a/b.mdx", &map.at("a/b.mdx")},
        {"a/b.mdx2", &map.at("a/b.mdx2")},
        {"A/b.mdx", &map.at("A/b.mdx")},
        {"\xC3\xA9.blp", &map.at("\xC3\xA9.blp")},
        {std::string("x\0y", 3), &map.at(std::string("x\0y", 3))},
        {"a/b.md", nullptr},
        {"a/b.mdx ", nullptr},
        {"a\\b.mdx", nullptr},
        {"x", nullptr},
        {"\xC3\x89.blp", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_by_name_key(map, c.key), c.found) << c.key;
    }
    EXPECT_EQ(find_by_name_key(std::map<std::string, int>{}, "a"), nullptr);
}

}  // namespace
}  // namespace vornhall::wc3
