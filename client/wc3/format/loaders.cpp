/*
 * Turns the bytes of an opened asset into a texture, model or manifest, and picks the loader for a
 * path. Each load function drains the reader into a local buffer, decodes it and wraps a failure
 * as either Io or Decode, so the caller can tell a failed read from a bad file. Models and
 * manifests go through their decode function, while the texture load repeats the decoding steps
 * itself to control how long the buffer lives. Apart from the constant loader table, nothing here
 * is shared between calls.
 */
#include "client/wc3/format/loaders.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "client/wc3/format/manifest_file.hpp"
#include "client/wc3/format/model_check.hpp"
#include "client/wc3/format/model_file.hpp"
#include "client/wc3/image/mips.hpp"

namespace vornhall::wc3 {

namespace {

// Two entries claim "bin", so the order matters: without a requested type `choose_loader` keeps
// the last match, and "units/a.bin" goes to ModelLoader. Moving the manifest entry behind the
// model entry would change that.
constexpr std::array<LoaderRegistration, 3> registrations{{
    {"ManifestLoader", AssetType::Manifest, "bin"},
    {"ModelLoader", AssetType::Model, "bin"},
    {"MipTextureLoader", AssetType::Image, "mip.png"},
}};

}  // namespace

std::string to_string(const TextureLoadError& error) {
    if (const auto* io = std::get_if<TextureLoadError::Io>(&error.value)) {
        return fmt::format("failed to read texture: {}", io->message);
    }
    return std::get<TextureLoadError::Decode>(error.value).message;
}

std::string to_string(const AssetLoadError& error) {
    if (const auto* io = std::get_if<AssetLoadError::Io>(&error.value)) {
        return fmt::format("failed to read asset: {}", io->message);
    }
    return to_string(std::get<AssetLoadError::Decode>(error.value).error);
}

std::expected<Image, TextureLoadError> decode_mip_texture(std::span<const std::uint8_t> file,
                                                          const ImageLoaderSettings& settings) {
    auto image = decode_png(file, settings);
    if (!image) {
        return std::unexpected(
            TextureLoadError{TextureLoadError::Decode{std::move(image.error())}});
    }
    build_mip_chain(*image);
    return std::move(*image);
}

std::expected<Image, TextureLoadError> load_mip_texture(AssetReader& reader,
                                                        const ImageLoaderSettings& settings) {
    // Declared outside the block so that the result outlives the buffer. The block either returns
    // early or assigns this, so the optional holds a value afterwards and `*decoded` only has to
    // be tested for a decode error.
    std::optional<std::expected<Image, std::string>> decoded;
    {
        std::vector<std::uint8_t> bytes;
        if (auto read = reader.read_to_end(bytes); !read) {
            return std::unexpected(TextureLoadError{TextureLoadError::Io{std::move(read.error())}});
        }
        // NOTE: the file bytes are released before the mip chain is built.
        decoded = decode_png(bytes, settings);
    }
    if (!*decoded) {
        return std::unexpected(
            TextureLoadError{TextureLoadError::Decode{std::move(decoded->error())}});
    }
    build_mip_chain(**decoded);
    return std::move(**decoded);
}

std::expected<CheckedModel, AssetLoadError> decode_model_asset(std::span<const std::uint8_t> file) {
    auto model = read_model_file(file);
    if (!model) {
        return std::unexpected(AssetLoadError{AssetLoadError::Decode{std::move(model.error())}});
    }
    // Has to run before the model is moved out below. Warnings travel with the model and do not
    // turn the decode into a failure.
    std::vector<std::string> warnings = check_model(*model);
    return CheckedModel{std::move(*model), std::move(warnings)};
}

std::expected<ModelAsset, AssetLoadError> load_model_asset(AssetReader& reader) {
    std::vector<std::uint8_t> bytes;
    if (auto read = reader.read_to_end(bytes); !read) {
        return std::unexpected(AssetLoadError{AssetLoadError::Io{std::move(read.error())}});
    }
    auto checked = decode_model_asset(bytes);
    if (!checked) {
        return std::unexpected(std::move(checked.error()));
    }
    // The text is passed as an argument, not as the format string, so braces inside a warning are
    // printed as they are.
    for (const std::string& warning : checked->warnings) {
        spdlog::warn("{}", warning);
    }
    return std::move(checked->model);
}

std::expected<ManifestAsset, AssetLoadError> decode_manifest_asset(
    std::span<const std::uint8_t> file) {
    auto manifest = read_manifest_file(file);
    if (!manifest) {
        return std::unexpected(AssetLoadError{AssetLoadError::Decode{std::move(manifest.error())}});
    }
    return std::move(*manifest);
}

std::expected<ManifestAsset, AssetLoadError> load_manifest_asset(AssetReader& reader) {
    std::vector<std::uint8_t> bytes;
    if (auto read = reader.read_to_end(bytes); !read) {
        return std::unexpected(AssetLoadError{AssetLoadError::Io{std::move(read.error())}});
    }
    return decode_manifest_asset(bytes);
}

Image make_white_image() {
    return Image{
        .width = 1,
        .height = 1,
        .depth_or_layers = 1,
        .dimension = TextureDimension::D2,
        .mip_level_count = 1,
        .format = PixelFormat::Rgba8UnormSrgb,
        .data = std::vector<std::uint8_t>{255, 255, 255, 255},
        .sampler = {},
        .usage = AssetUsage::RenderWorld,
    };
}

std::span<const LoaderRegistration> wc3_loaders() { return registrations; }

const LoaderRegistration* choose_loader(std::span<const LoaderRegistration> loaders,
                                        std::string_view path, std::optional<AssetType> requested) {
    // Only the part after the last slash counts, so a dot in a folder name does not start an
    // extension.
    const std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // NOTE: the longest extension is everything after the first dot of the file name.
    for (std::size_t dot = name.find('.'); dot != std::string_view::npos;
         dot = name.find('.', dot + 1)) {
        // Each round drops one more leading part: "a.b.mip.png" gives "b.mip.png", then "mip.png".
        const std::string_view extension = name.substr(dot + 1);
        const LoaderRegistration* chosen = nullptr;
        bool claimed = false;
        for (const LoaderRegistration& loader : loaders) {
            if (loader.extension != extension) {
                continue;
            }
            claimed = true;
            if (!requested || loader.produces == *requested) {
                chosen = &loader;
            }
        }
        // A claimed extension ends the search even if none of its loaders produces the requested
        // type: asking for a Model at "a.mip.png" gives null, and "png" is not tried.
        if (claimed) {
            return chosen;
        }
    }
    return nullptr;
}

}  // namespace vornhall::wc3
