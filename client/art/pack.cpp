/*
 * Turns generated models, images and sounds into files named by their content, and keeps a folder
 * on disk in step with them. Each add function of PackBuilder encodes its input, derives a name
 * from those bytes and hands both to add_file, which records the manifest entry and the file
 * together. Calling finish then serialises the manifest as one more file, so it has to come after
 * the last add. write_pack works from the finished map alone: it writes what differs, then clears
 * out stale digest names.
 */
#include "client/art/pack.hpp"

#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "engine/asset/png.hpp"
#include "engine/core/atomic_file.hpp"
#include "engine/core/blake3.hpp"

#include "client/wc3/format/manifest_file.hpp"
#include "client/wc3/format/model_check.hpp"
#include "client/wc3/format/model_file.hpp"

namespace vornhall::art {

namespace {

/// The folders a pack keeps its generated files in.
constexpr std::array<std::string_view, 3> pack_folders{"models", "textures", "sounds"};

// Owner may read and write, everyone else may only read (0644).
constexpr auto readable = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                          std::filesystem::perms::group_read | std::filesystem::perms::others_read;

// A file that is missing or can't be opened counts as different, so write_pack goes on to write
// it.
bool same_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
    return old == bytes;
}

}  // namespace

// The digest covers the bytes as stored, so changed content gets a new name, while equal content
// with an equal stem and folder gets the same one.
std::string digest_file_name(std::string_view folder, std::string_view stem,
                             std::string_view extension, std::span<const std::uint8_t> bytes) {
    return fmt::format("{}/{}-{}{}", folder, blake3_hex(blake3(bytes)).substr(0, 16), stem,
                       extension);
}

std::string source_stem(std::string_view source) {
    const std::size_t slash = source.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
    // Cuts at the first dot, not the last: "art/Big Rock.v2.dds" gives "big_rock", and ".png"
    // leaves nothing and ends as "model".
    name = name.substr(0, name.find('.'));
    std::string stem;
    for (const char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (c >= 'A' && c <= 'Z') {
            stem += static_cast<char>(c - 'A' + 'a');
        } else {
            stem += keep ? c : '_';
        }
    }
    return stem.empty() ? "model" : stem;
}

PackBuilder::PackBuilder() { pack_.manifest.name = std::string(pack_name); }

std::expected<void, std::string> PackBuilder::add_model(const std::string& source,
                                                        wc3::ModelAsset model) {
    // Copied before the check, which gets the model itself, so the bytes written below are those
    // of the model as it was given.
    const wc3::ModelAsset written = model;
    const std::vector<std::string> warnings = wc3::check_model(model);
    if (!warnings.empty()) {
        return std::unexpected(warnings.front());
    }
    std::vector<std::uint8_t> bytes = wc3::write_model_file(written);
    std::string path = digest_file_name("models", source_stem(source), ".bin", bytes);
    add_file(source, std::move(path), std::move(bytes), wc3::file_kind::Model{});
    return {};
}

void PackBuilder::add_texture(const std::string& source, const asset::Image& image) {
    std::vector<std::uint8_t> bytes = asset::encode_png(image);
    std::string path = digest_file_name("textures", source_stem(source), ".mip.png", bytes);
    add_file(source, std::move(path), std::move(bytes),
             wc3::file_kind::Texture{image.width, image.height});
}

void PackBuilder::add_sound(const std::string& source, std::vector<std::uint8_t> wav) {
    std::string path = digest_file_name("sounds", source_stem(source), ".wav", wav);
    add_file(source, std::move(path), std::move(wav), wc3::file_kind::Sound{});
}

bool PackBuilder::has(const std::string& source) const {
    return pack_.manifest.files.contains(source);
}

void PackBuilder::add_file(const std::string& source, std::string path,
                           std::vector<std::uint8_t> bytes, wc3::FileKind kind) {
    const auto size = static_cast<std::uint64_t>(bytes.size());
    // The path is copied here and moved only on the next line; swapping the two would record an
    // emptied path. The size was likewise taken before the bytes move.
    pack_.manifest.files[source] = wc3::ManifestFile{path, kind, size};
    pack_.files[std::move(path)] = std::move(bytes);
}

// Consumes the builder. The manifest file has no entry in the manifest itself.
AssetPack PackBuilder::finish() && {
    pack_.files[std::string(manifest_file_name)] = wc3::write_manifest_file(pack_.manifest);
    return std::move(pack_);
}

std::expected<void, std::string> write_pack(const AssetPack& pack,
                                            const std::filesystem::path& folder) {
    for (const auto& [name, bytes] : pack.files) {
        const std::filesystem::path path = folder / name;
        if (same_bytes(path, bytes)) {
            continue;
        }
        if (auto made = create_parent_dirs(path); !made) {
            return std::unexpected(made.error());
        }
        if (auto written = write_file_atomic(path, bytes, readable); !written) {
            return std::unexpected(written.error());
        }
    }
    // NOTE: only files the pack itself would have named are removed, so a folder given by
    // mistake loses nothing else.
    for (const std::string_view sub : pack_folders) {
        std::error_code error;
        // With the error code passed in, a folder that doesn't exist gives an empty range instead
        // of throwing, as for a pack without sounds.
        for (const auto& entry : std::filesystem::directory_iterator(folder / sub, error)) {
            const std::string name = fmt::format("{}/{}", sub, entry.path().filename().string());
            const std::string file = entry.path().filename().string();
            // Sixteen lower-case hex digits, a dash and at least one more character:
            // "0123456789abcdef-box.bin" matches, "notes.txt" doesn't. The length test comes first
            // so that index 16 exists.
            const bool digest_named = file.size() > 17 && file[16] == '-' &&
                                      file.find_first_not_of("0123456789abcdef") == 16;
            // Runs after all writes succeeded, so a failed write removes nothing.
            if (entry.is_regular_file() && digest_named && !pack.files.contains(name)) {
                std::filesystem::remove(entry.path(), error);
                if (error) {
                    return std::unexpected(fmt::format("couldn't remove {}: {}",
                                                       entry.path().string(), error.message()));
                }
            }
        }
    }
    return {};
}

}  // namespace vornhall::art
