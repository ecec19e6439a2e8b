#pragma once
// The texture-size list: the built-in models whose textures keep their size in the world
// however the model is scaled (walls made with their textures laid on flat at so many
// metres a repeat). The placement spawner gives such a model its placement's scale as its
// texture scale factor, so a wall placed twice as big shows twice as many bricks each way;
// every other model gets 1.
//
//     const float texture_scale = keeps_texture_size(placed.model) ? placed.scale : 1.0f;
//
// The list is the RON text texture_keeps_size.ron beside this header, embedded in the program
// and named "content/models/kyr/texture_keeps_size.ron" in messages: one list of model ids
// after a free comment. It is read on the first question, once, whichever threads ask, and is
// read without locks afterwards. A text that is not a list of model ids stops the program
// ("{name} is not a list of model ids: {line}:{column}: {message}"); it is built in, so only
// a broken build can do that, and a unit test reads the shipped text.

#include <expected>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/embedded.hpp"

namespace vornhall::content::scenery {

/// The name of the built-in texture-size list in messages.
inline constexpr std::string_view texture_size_list_name =
    "content/models/kyr/texture_keeps_size.ron";

/// The embedded texture-size text ("texture_keeps_size.ron").
[[nodiscard]] std::span<const EmbeddedFile> builtin_texture_size_files();

/// Reads a RON text holding one list of texts and nothing after it (comments aside), or
/// gives "{name} is not a list of model ids: {line}:{column}: {message}".
[[nodiscard]] std::expected<std::vector<std::string>, std::string> read_model_id_list(
    std::string_view name, std::string_view text);

/// A list of model ids read from a text on its first use, once however many threads ask at
/// the same time, and never changed after. The text must outlive the list.
class ModelIdList {
public:
    ModelIdList(std::string_view name, std::string_view text) noexcept;

    ModelIdList(const ModelIdList&) = delete;
    ModelIdList& operator=(const ModelIdList&) = delete;

    /// The ids in the text's order. A text that is not a list of model ids stops the
    /// program with `read_model_id_list`'s message.
    [[nodiscard]] const std::vector<std::string>& ids() const;

    /// Whether `model` equals one of the ids, ASCII letters compared without regard to case
    /// and every other byte exactly.
    [[nodiscard]] bool contains(std::string_view model) const;

private:
    std::string_view name_;
    std::string_view text_;
    mutable std::once_flag read_;
    mutable std::vector<std::string> ids_;
};

/// Whether `model`'s textures keep their size however it is scaled: it is on the built-in
/// texture-size list (ASCII case folded). Any thread may ask.
[[nodiscard]] bool keeps_texture_size(std::string_view model);

}  // namespace vornhall::content::scenery
