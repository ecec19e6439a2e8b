/*
 * Checks and strips the header of a converted asset file, writes the same header, and words the
 * errors. `split_asset_file` tests length, magic and version in that order and returns the first
 * failure; `join_asset_file` is its inverse, and `to_string` turns a failure into one line of
 * text.
 */
#include "client/wc3/format/asset_file.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vornhall::wc3 {

std::string to_string(const AssetFormatError& error) {
    if (const auto* magic = std::get_if<AssetFormatError::WrongMagic>(&error.value)) {
        return fmt::format("not a {} file (magic [{}])", magic->kind,
                           fmt::join(magic->magic, ", "));
    }
    if (const auto* version = std::get_if<AssetFormatError::WrongVersion>(&error.value)) {
        return fmt::format(
            "asset format version {}, but this build reads version {}; rebuild assets with `{}`",
            version->found, ASSET_FORMAT_VERSION, asset_converter_command);
    }
    // The last alternative left, so `std::get` cannot throw here for an error holding a value.
    const auto& corrupt = std::get<AssetFormatError::CorruptPayload>(error.value);
    return fmt::format("corrupt {} payload: {}", corrupt.kind, corrupt.detail);
}

// The payload is a view into `file`, and a magic error keeps a view of `kind`; both must outlive
// the result.
std::expected<AssetPayload, AssetFormatError> split_asset_file(
    std::span<const std::uint8_t> file, std::array<std::uint8_t, 4> magic, std::string_view kind,
    std::span<const std::uint32_t> accepted_versions) {
    // Must come first, as the magic and version are read without further checks. A file of exactly
    // eight bytes passes with an empty payload.
    if (file.size() < asset_header_size) {
        return std::unexpected(
            AssetFormatError{AssetFormatError::WrongMagic{kind, {file.begin(), file.end()}}});
    }
    if (!std::equal(magic.begin(), magic.end(), file.begin())) {
        return std::unexpected(
            AssetFormatError{AssetFormatError::WrongMagic{kind, {file.begin(), file.begin() + 4}}});
    }
    // Lowest byte first: bytes 8, 0, 0, 0 give version 8. Widening before the shift keeps the top
    // byte out of the sign bit of an int.
    const std::uint32_t version = std::uint32_t{file[4]} | (std::uint32_t{file[5]} << 8) |
                                  (std::uint32_t{file[6]} << 16) | (std::uint32_t{file[7]} << 24);
    if (std::find(accepted_versions.begin(), accepted_versions.end(), version) ==
        accepted_versions.end()) {
        return std::unexpected(AssetFormatError{AssetFormatError::WrongVersion{version}});
    }
    return AssetPayload{version, file.subspan(asset_header_size)};
}

std::vector<std::uint8_t> join_asset_file(std::array<std::uint8_t, 4> magic, std::uint32_t version,
                                          std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> file(magic.begin(), magic.end());
    // Writes the lowest byte first, matching how `split_asset_file` reads it.
    for (int shift = 0; shift < 32; shift += 8) {
        file.push_back(static_cast<std::uint8_t>(version >> shift));
    }
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

}  // namespace vornhall::wc3
