/*
 * Reads model id lists from RON text and answers whether a model is on one. keeps_texture_size
 * asks a single process-wide ModelIdList, whose contains goes through ids, and ids does the
 * reading on its first call.
 */
#include "content/scenery/texture_size.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/panic.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ron/read.hpp"

namespace vornhall::content::scenery {

std::expected<std::vector<std::string>, std::string> read_model_id_list(std::string_view name,
                                                                        std::string_view text) {
    ron::Result<std::vector<std::string>> ids = ron::read_document<std::vector<std::string>>(text);
    if (!ids) {
        return std::unexpected(
            fmt::format("{} is not a list of model ids: {}", name, ron::to_string(ids.error())));
    }
    return std::move(*ids);
}

// Both arguments are kept as views, so the name has to outlive the list as well as the text: it is
// needed for the message if the late reading fails.
ModelIdList::ModelIdList(std::string_view name, std::string_view text) noexcept
    : name_(name), text_(text) {}

const std::vector<std::string>& ModelIdList::ids() const {
    // Callers arriving during the reading wait here until ids_ is filled.
    std::call_once(read_, [this] {
        auto ids = read_model_id_list(name_, text_);
        if (!ids) {
            panic(ids.error());
        }
        ids_ = std::move(*ids);
    });
    return ids_;
}

bool ModelIdList::contains(std::string_view model) const {
    return std::ranges::any_of(
        ids(), [model](const std::string& id) { return equals_ascii_case_blind(id, model); });
}

bool keeps_texture_size(std::string_view model) {
    static const ModelIdList list(texture_size_list_name, builtin_texture_size_files()[0].bytes);
    return list.contains(model);
}

}  // namespace vornhall::content::scenery
