/*
 * Keeps the list in memory and its file in step: each successful add or removal rewrites the file
 * at once. Loading falls back to an empty list when the text or its RON form doesn't read, and
 * first copies the old file aside, because the next save would overwrite it. Names are trimmed
 * before they are compared or stored by the two changing functions, while loaded names stay
 * untouched.
 */
#include "client/play/shared/ignore.hpp"

#include <algorithm>
#include <expected>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ron/read.hpp"
#include "engine/ron/writer.hpp"

#include "client/base/config_files.hpp"

namespace vornhall::play {
namespace {

void keep_unreadable_list(std::string_view why);

}  // namespace

Ignored load_ignore_list() {
    std::optional<std::string> text = base::read_config_file(ignore_file);
    if (!text) {
        // NOTE: a file that is there but does not read as UTF-8 is kept aside too; a missing
        // one has nothing to keep.
        keep_unreadable_list("it can't be read as UTF-8 text");
        return {};
    }
    ron::Result<std::vector<std::string>> names =
        ron::read_document<std::vector<std::string>>(*text);
    if (!names) {
        keep_unreadable_list(ron::to_string(names.error()));
        return {};
    }
    return Ignored{std::move(*names)};
}

void save_ignore_list(const Ignored& list) {
    std::expected<void, std::string> written =
        base::write_config_file(ignore_file, ron::write_document(list.names));
    // The failure stops here, so the answers of the changing functions describe the list in
    // memory.
    if (!written) {
        log::warn("chat", "couldn't keep the ignore list: {}", written.error());
    }
}

bool is_ignored(const Ignored& list, std::string_view name) {
    return std::ranges::any_of(
        list.names, [&](const std::string& entry) { return equals_ascii_case_blind(entry, name); });
}

std::string ignore_player(Ignored& list, std::string_view name,
                          std::optional<std::string_view> own_name) {
    const std::string_view wanted = trim_white_space(name);
    if (own_name && equals_ascii_case_blind(*own_name, wanted)) {
        return "You can't ignore yourself.";
    }
    // Tested before the limit, so a listed name gets this answer even when the list is full.
    if (is_ignored(list, wanted)) {
        return fmt::format("You are already ignoring {}.", wanted);
    }
    // A loaded list may exceed the limit: with 130 names, adding is refused until fewer than 100
    // remain.
    if (list.names.size() >= ignore_limit) {
        return fmt::format("You can ignore at most {} players.", ignore_limit);
    }
    list.names.emplace_back(wanted);
    save_ignore_list(list);
    return fmt::format("You are now ignoring {}.", wanted);
}

std::string unignore_player(Ignored& list, std::string_view name) {
    const std::string_view wanted = trim_white_space(name);
    // `name` must not view an entry of this list, since erasing moves entries while `wanted` is
    // still compared and later printed.
    const std::size_t removed = std::erase_if(list.names, [&](const std::string& entry) {
        return equals_ascii_case_blind(entry, wanted);
    });
    if (removed == 0) {
        return fmt::format("You aren't ignoring {}.", wanted);
    }
    save_ignore_list(list);
    return fmt::format("You are no longer ignoring {}.", wanted);
}

namespace {

/// Copies the present but unreadable file aside; a missing file is no news.
void keep_unreadable_list(std::string_view why) {
    if (!base::config_dir()) {
        return;
    }
    std::expected<bool, std::string> copied = base::copy_config_file(ignore_file, ignore_file_copy);
    // Three outcomes: an error warns that no copy was kept, true warns that the list starts empty,
    // and false stays silent.
    if (!copied) {
        log::warn("chat", "the ignore list doesn't read ({}) and couldn't be kept aside: {}", why,
                  copied.error());
    } else if (*copied) {
        log::warn("chat",
                  "the ignore list doesn't read ({}); it starts empty and the old file is "
                  "kept as {}.ron",
                  why, ignore_file_copy);
    }
}

}  // namespace

}  // namespace vornhall::play
