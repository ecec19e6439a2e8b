/*
 * Drives the asset loaders with fixed bytes or a fixed error text and checks which loader a path
 * selects, what a good file decodes to and what a failure reports. FakeReader stands between each
 * test and its loader, so the read itself can be made to fail. Model and manifest bytes come from
 * the matching writers, and PNG bytes from a generated pixel pattern.
 */
#include "client/wc3/format/loaders.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/wc3/format/manifest_file.hpp"
#include "client/wc3/format/model_file.hpp"
#include "client/wc3/tests/fixtures.hpp"

namespace vornhall::wc3 {
namespace {

using ByteList = std::vector<std::uint8_t>;

/// Reader over fixed bytes, or one that fails with an I/O error text.
class FakeReader : public AssetReader {
public:
    explicit FakeReader(ByteList bytes) : bytes_(std::move(bytes)) {}
    // The text must not be empty: an empty `error_` is how `read_to_end` recognises a reader that
    // succeeds.
    explicit FakeReader(std::string error) : error_(std::move(error)) {}
    std::expected<void, std::string> read_to_end(std::vector<std::uint8_t>& out) override {
        if (!error_.empty()) {
            return std::unexpected(error_);
        }
        // Appends, so bytes the caller already had in `out` stay in front.
        out.insert(out.end(), bytes_.begin(), bytes_.end());
        return {};
    }

private:
    ByteList bytes_;
    std::string error_;
};

// PNG bytes of an image with four bytes a pixel, where byte i is i * 7 modulo 256, so that decoded
// pixels can be compared exactly.
ByteList loader_png_of(std::uint32_t width, std::uint32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.data = ByteList(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < image.data->size(); ++i) {
        (*image.data)[i] = static_cast<std::uint8_t>(i * 7);
    }
    return encode_png(image);
}

TEST(AssetLoaders, ChooseTheLongestExtensionThenTheRequestedType) {
    // `wall.mip.png` also ends in this loader's `png`, so the longer extension has to win even
    // though the shorter one is registered first.
    std::vector<LoaderRegistration> loaders{{"ImageLoader", AssetType::Image, "png"}};
    loaders.insert(loaders.end(), wc3_loaders().begin(), wc3_loaders().end());
    const auto chosen = [&](std::string_view path,
                            std::optional<AssetType> type) -> std::string_view {
        const LoaderRegistration* loader = choose_loader(loaders, path, type);
        return loader == nullptr ? "none" : loader->name;
    };
    EXPECT_EQ(chosen("textures/wall.mip.png", AssetType::Image), "MipTextureLoader");
    EXPECT_EQ(chosen("textures/wall.mip.png", std::nullopt), "MipTextureLoader");
    EXPECT_EQ(chosen("ui/icon.png", AssetType::Image), "ImageLoader");
    EXPECT_EQ(chosen("manifest.bin", AssetType::Manifest), "ManifestLoader");
    // Two loaders share `.bin`, so the requested type decides between them; a type that neither of
    // them makes finds no loader, as the Image request below shows.
    EXPECT_EQ(chosen("units/wolf.bin", AssetType::Model), "ModelLoader");
    EXPECT_EQ(chosen("some.dir/notes.txt", AssetType::Image), "none");
    EXPECT_EQ(chosen("units/wolf.bin", AssetType::Image), "none");
    ASSERT_EQ(wc3_loaders().size(), 3U);
    EXPECT_EQ(wc3_loaders()[0].name, "ManifestLoader");
    EXPECT_EQ(wc3_loaders()[1].name, "ModelLoader");
    EXPECT_EQ(wc3_loaders()[2].name, "MipTextureLoader");
}

TEST(AssetLoaders, MipTexturesGetTheirChain) {
    FakeReader reader(loader_png_of(256, 128));
    const auto image = load_mip_texture(reader, {});
    ASSERT_TRUE(image.has_value()) << to_string(image.error());
    // The longer side sets the count: 256, 128, 64, 32, 16, 8, 4, 2 and 1 are nine levels.
    EXPECT_EQ(image->mip_level_count, 9U);
    EXPECT_EQ(image->format, PixelFormat::Rgba8UnormSrgb);

    ImageLoaderSettings linear;
    linear.is_srgb = false;
    // A 1 by 1 image is already its own last level, so its single pixel comes back unchanged, and
    // turning sRGB off selects the linear format.
    const auto single = decode_mip_texture(loader_png_of(1, 1), linear);
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->mip_level_count, 1U);
    EXPECT_EQ(single->format, PixelFormat::Rgba8Unorm);
    EXPECT_EQ(*single->data, (ByteList{0, 7, 14, 21}));
}

TEST(AssetLoaders, TextureErrors) {
    FakeReader broken(std::string("disk on fire"));
    const auto io = load_mip_texture(broken, {});
    ASSERT_FALSE(io.has_value());
    EXPECT_EQ(to_string(io.error()), "failed to read texture: disk on fire");

    // Reading these bytes succeeds and decoding them cannot, so the error has to be the Decode
    // alternative and not the I/O one.
    FakeReader garbage(ByteList{1, 2, 3, 4, 5, 6, 7, 8, 9});
    const auto decode = load_mip_texture(garbage, {});
    ASSERT_FALSE(decode.has_value());
    EXPECT_TRUE(std::holds_alternative<TextureLoadError::Decode>(decode.error().value));
    EXPECT_FALSE(to_string(decode.error()).empty());
}

TEST(AssetLoaders, ModelAndManifestErrors) {
    FakeReader broken(std::string("no such file"));
    EXPECT_EQ(to_string(load_model_asset(broken).error()), "failed to read asset: no such file");
    // A well-formed model file is refused by its first four bytes, which the error lists as
    // decimal numbers; an empty file gives an empty list.
    FakeReader model_file(write_model_file({}));
    EXPECT_EQ(to_string(load_manifest_asset(model_file).error()),
              "not a manifest file (magic [75, 89, 82, 77])");
    FakeReader empty(ByteList{});
    EXPECT_EQ(to_string(load_manifest_asset(empty).error()), "not a manifest file (magic [])");
}

TEST(AssetLoaders, ModelsAndManifestsLoad) {
    // The round trip shows that writer and loader agree with each other; it does not pin the bytes
    // between them.
    const ModelAsset model = fixtures::synthetic_model(1, 12);
    FakeReader model_reader(write_model_file(model));
    const auto loaded = load_model_asset(model_reader);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, model);

    ManifestAsset manifest;
    manifest.files["a.mdx"] = {"a.bin", file_kind::Model{}, 12};
    FakeReader manifest_reader(write_manifest_file(manifest));
    const auto read = load_manifest_asset(manifest_reader);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, manifest);
}

TEST(AssetLoaders, WhiteImageIsOneOpaqueWhitePixel) {
    const Image white = make_white_image();
    EXPECT_EQ(white.width, 1U);
    EXPECT_EQ(white.height, 1U);
    EXPECT_EQ(white.mip_level_count, 1U);
    EXPECT_EQ(white.format, PixelFormat::Rgba8UnormSrgb);
    EXPECT_EQ(white.usage, AssetUsage::RenderWorld);
    EXPECT_EQ(*white.data, (ByteList{255, 255, 255, 255}));
}

}  // namespace
}  // namespace vornhall::wc3
