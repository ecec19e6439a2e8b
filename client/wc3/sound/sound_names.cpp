/*
 * Turns file paths and free text into sound names by pure string work. A custom key is built from
 * a slug, and the slug from the file's stem, which gets a "kyr-" prefix only when the whole path
 * passes the custom model test. Every stem then runs through one character filter that also sets
 * the length cap.
 */
#include "client/wc3/sound/sound_names.hpp"

#include <fmt/format.h>

namespace vornhall::wc3 {
namespace {

constexpr std::string_view custom_model_folder = "war3.w3mod/_custom.w3mod/kyr/";
constexpr std::string_view custom_model_extension = "kyrm";

[[nodiscard]] char small_ascii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Bytes of the UTF-8 character that starts with `lead`; a byte that starts none counts as
/// a character of its own.
[[nodiscard]] std::size_t character_length(unsigned char lead) noexcept {
    if (lead >= 0xF0 && lead <= 0xF7) {
        return 4;
    }
    // Bytes 0xF8 to 0xFF also get here, past the four-byte test, and count as 1. Stray
    // continuation bytes, 0x80 to 0xBF, fall through to the last return.
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

[[nodiscard]] bool is_continuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string to_asset_path(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        c = c == '\\' ? '/' : small_ascii(c);
    }
    return out;
}

std::string custom_sound_key(std::string_view model_path, std::string_view kind) {
    return fmt::format("custom/{}/{}", sound_slug(model_path), kind);
}

std::string sound_slug(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Without a dot, `rfind` gives npos and `substr` keeps the whole name; "a/b.c.mdx" gives
    // "b.c".
    const std::string_view stem = file.substr(0, file.rfind('.'));
    if (is_custom_model_path(path)) {
        // The prefix counts towards the cap, so it leaves 44 characters for the stem.
        return slugify_name(fmt::format("kyr-{}", stem));
    }
    return slugify_name(stem);
}

bool is_custom_model_path(std::string_view path) {
    const std::string normal = to_asset_path(path);
    if (!normal.starts_with(custom_model_folder)) {
        return false;
    }
    // The folder itself has dots, so one is found even for a file without an extension:
    // ".../kyr/abc" yields "w3mod/kyr/abc", which does not match.
    const std::size_t dot = normal.rfind('.');
    return dot != std::string::npos &&
           std::string_view(normal).substr(dot + 1) == custom_model_extension;
}

std::string slugify_name(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size() && out.size() < max_slug_length) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = character_length(lead);
        // NOTE: a character cut short by the end or by a byte that starts the next one ends
        // there.
        std::size_t taken = 1;
        // For 0xC3 followed by "a", `length` is 2 but `taken` stays 1, so the result is "_a" and
        // the letter is not swallowed.
        while (taken < length && at + taken < text.size() &&
               is_continuation(static_cast<unsigned char>(text[at + taken]))) {
            ++taken;
        }
        at += taken;
        const char c = static_cast<char>(lead);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
            out.push_back(c);
        } else if (c >= 'A' && c <= 'Z') {
            out.push_back(small_ascii(c));
        } else {
            // One byte is written per character read, so `out.size()` counts characters: a
            // two-byte "é" adds a single "_".
            out.push_back('_');
        }
    }
    return out;
}

}  // namespace vornhall::wc3
