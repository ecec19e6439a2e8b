/*
 * Each loader drains its reader into a byte vector and turns a read failure into an error that
 * names the path. PNG bytes are decoded at once, while font and raw bytes stay in a shared buffer
 * that the asset points to. The functions keep no mutable state, so several IO threads can run
 * them at the same time.
 */
#include "engine/asset/builtin_loaders.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

namespace vornhall::asset {

namespace {

/// The first four bytes of TrueType, OpenType and font collection files.
constexpr std::array<std::array<std::uint8_t, 4>, 4> font_signatures{{
    {0x00, 0x01, 0x00, 0x00},
    {'O', 'T', 'T', 'O'},
    {'t', 'r', 'u', 'e'},
    {'t', 't', 'c', 'f'},
}};

}  // namespace

std::expected<Image, std::string> load_png_image(Reader& reader,
                                                 const ImageLoaderSettings& settings,
                                                 LoadContext& context) {
    std::vector<std::uint8_t> bytes;
    if (auto read = reader.read_to_end(bytes); !read) {
        return std::unexpected(
            fmt::format("couldn't read {}: {}", context.path().to_string(), read.error()));
    }
    // A decoder error is passed on as it is, without the path that read errors carry.
    return decode_png(bytes, settings);
}

std::expected<FontBytes, std::string> load_font_bytes(Reader& reader, const NoSettings&,
                                                      LoadContext& context) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    if (auto read = reader.read_to_end(*bytes); !read) {
        return std::unexpected(
            fmt::format("couldn't read {}: {}", context.path().to_string(), read.error()));
    }
    // The size test must come first, because `std::equal` reads four bytes from the start of the
    // buffer. A file of 11 bytes is refused even when it begins with 'OTTO'.
    const bool is_font =
        bytes->size() >= 12 &&
        std::any_of(font_signatures.begin(), font_signatures.end(), [&](const auto& signature) {
            return std::equal(signature.begin(), signature.end(), bytes->begin());
        });
    if (!is_font) {
        return std::unexpected(fmt::format("{} is not a font file", context.path().to_string()));
    }
    return FontBytes{std::move(bytes)};
}

std::expected<RawBytes, std::string> load_raw_bytes(Reader& reader, const NoSettings&,
                                                    LoadContext& context) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    if (auto read = reader.read_to_end(*bytes); !read) {
        return std::unexpected(
            fmt::format("couldn't read {}: {}", context.path().to_string(), read.error()));
    }
    // The contents are not checked, so an empty file that reads without error gives a non-null
    // pointer to an empty vector.
    return RawBytes{std::move(bytes)};
}

}  // namespace vornhall::asset
