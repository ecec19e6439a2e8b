/*
 * Edits shader modules as plain text, finding hook comment lines and putting patch texts at them.
 * For one list on one module, the text is fetched and checked, every patch is applied to a private
 * copy, and the copy goes back to the store only if all of them fit. Failures travel upwards as
 * PatchError values until a function that knows the module's path logs them, so a bad hook costs a
 * look and not the program. The plugin runs the whole sequence once in build and turns two of the
 * results into resources.
 */
#include "client/base/lean_shaders/lean_shaders.hpp"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "engine/core/quoted.hpp"
#include "engine/core/unicode.hpp"

namespace vornhall::base {
namespace {

constexpr std::string_view log_module = "lean_shaders";

constexpr std::string_view hook_prefix = "// hook: ";

enum class MarkerKind { Point, Begin, End };

/// A hook line of a module: where it starts and where the next line starts.
struct MarkerLine {
    std::size_t start = 0;
    std::size_t end = 0;
};

/// The kind of hook line `line` is for the hook `name`, if it is one.
std::optional<MarkerKind> marker_kind(std::string_view line, std::string_view name) {
    const std::size_t indent = line.find_first_not_of(" \t");
    if (indent == std::string_view::npos) {
        return std::nullopt;
    }
    line.remove_prefix(indent);
    // The comparison is exact after the indent: one space on each side of "hook:" is required, and
    // a marker that follows other code on its line does not count.
    if (!line.starts_with(hook_prefix)) {
        return std::nullopt;
    }
    line.remove_prefix(hook_prefix.size());
    if (!line.starts_with(name)) {
        return std::nullopt;
    }
    line.remove_prefix(name.size());
    const std::size_t last = line.find_last_not_of(" \t\r\n");
    // What follows the name must be empty, " begin" or " end" once trailing blanks and line ends
    // are cut. This keeps names apart when one starts with another: for the hook "occlusion", the
    // line "// hook: occlusion_sample" leaves "_sample" and is no match.
    line = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (line.empty()) {
        return MarkerKind::Point;
    }
    if (line == " begin") {
        return MarkerKind::Begin;
    }
    if (line == " end") {
        return MarkerKind::End;
    }
    return std::nullopt;
}

/// The hook lines of `name` in `text` of one kind, in order.
std::vector<MarkerLine> marker_lines(std::string_view text, std::string_view name,
                                     MarkerKind kind) {
    std::vector<MarkerLine> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        // The end lies one past the line feed, so erasing start to end removes the whole line. In
        // "a\n// hook: x\nb" the marker has start 2 and end 13. A last line without a feed ends at
        // the text's size, which also ends the loop.
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
        // A line that is no marker gives nullopt, which compares unequal to each kind.
        if (marker_kind(text.substr(start, end - start), name) == kind) {
            out.push_back(MarkerLine{start, end});
        }
        start = end;
    }
    return out;
}

/// Fills the patch's hook in `text`, or says why the hook cannot take it.
std::expected<void, PatchError> apply_patch(std::string& text, const ShaderPatch& patch) {
    const std::string hook(patch.hook);
    if (patch.edit == HookEdit::Insert) {
        const std::vector<MarkerLine> points = marker_lines(text, hook, MarkerKind::Point);
        // An empty name would match a line holding the bare prefix, so it is refused whatever the
        // count. Two points of one name are refused as well, since there would be no telling which
        // one is meant.
        if (points.size() != 1 || hook.empty()) {
            return std::unexpected(PatchError{HookMismatch{hook, patch.edit, points.size()}});
        }
        // Inserting moves everything behind the point, so the offsets found here are stale from
        // now on. Each patch therefore scans the text afresh.
        text.insert(points[0].start, patch.text);
        return {};
    }
    const std::vector<MarkerLine> begins = marker_lines(text, hook, MarkerKind::Begin);
    if (begins.size() != 1 || hook.empty()) {
        return std::unexpected(PatchError{HookMismatch{hook, patch.edit, begins.size()}});
    }
    const std::vector<MarkerLine> ends = marker_lines(text, hook, MarkerKind::End);
    // The single end line has to start at or after the end of the begin line. An end line that
    // comes first would make the length below wrap around, as the sizes are unsigned.
    if (ends.size() != 1 || ends[0].start < begins[0].end) {
        return std::unexpected(PatchError{UnclosedRegion{hook}});
    }
    // Both marker lines go with the region. A second Replace of the same hook then finds 0 begin
    // lines and fails with a HookMismatch.
    text.replace(begins[0].start, ends[0].end - begins[0].start, patch.text);
    return {};
}

void warn_left_unchanged(std::string_view path, const PatchError& error) {
    log::warn(log_module, "{}: left as the engine's renderer wrote it: {}", path,
              describe_patch_error(error));
}

void warn_patches_left_out(std::string_view path, std::size_t patches, const PatchError& error) {
    log::warn(log_module, "{}: {} patches left out: {}", path, patches,
              describe_patch_error(error));
}

/// The module's text, or why it cannot be patched.
std::expected<std::string_view, PatchError> module_text(const render::ShaderStore& store,
                                                        std::string_view path) {
    std::optional<std::string_view> text = store.get(path);
    if (!text) {
        return std::unexpected(PatchError{NotEmbedded{}});
    }
    if (!is_valid_utf8(*text)) {
        return std::unexpected(PatchError{NotUtf8{}});
    }
    return *text;
}

}  // namespace

std::string quoted_text(std::string_view text) {
    std::string out;
    append_quoted(out, text, NulEscape::Code);
    return out;
}

std::string describe_patch_error(const PatchError& error) {
    if (std::holds_alternative<NotEmbedded>(error)) {
        return "not embedded (was the shader patch plugin added after the default plugins?)";
    }
    if (std::holds_alternative<NotUtf8>(error)) {
        return "not UTF-8";
    }
    if (const auto* unclosed = std::get_if<UnclosedRegion>(&error)) {
        return fmt::format("region hook {} does not have one end line after its begin line",
                           quoted_text(unclosed->hook));
    }
    // HookMismatch is what remains after the three checks above. A new alternative in PatchError
    // needs its own branch before this line, or std::get throws.
    const auto& mismatch = std::get<HookMismatch>(error);
    return fmt::format("expected {} hook {} once, found it {} times",
                       mismatch.edit == HookEdit::Insert ? "point" : "region",
                       quoted_text(mismatch.hook), mismatch.found);
}

std::expected<std::string, PatchError> apply_shader_patches(std::string_view text,
                                                            std::span<const ShaderPatch> patches) {
    // Patches work on this copy. When one fails, the copy is dropped with all earlier edits in it,
    // which is what makes a list apply whole or not at all.
    std::string current(text);
    for (const ShaderPatch& patch : patches) {
        if (std::expected<void, PatchError> applied = apply_patch(current, patch); !applied) {
            return std::unexpected(applied.error());
        }
    }
    return current;
}

bool patch_embedded_shader(render::ShaderStore& store, std::string_view path,
                           std::span<const ShaderPatch> patches) {
    std::expected<std::string_view, PatchError> text = module_text(store, path);
    if (!text) {
        warn_left_unchanged(path, text.error());
        return false;
    }
    std::expected<std::string, PatchError> patched = apply_shader_patches(*text, patches);
    if (!patched) {
        warn_patches_left_out(path, patches.size(), patched.error());
        return false;
    }
    // NOTE: a new revision makes the renderer rebuild every program that uses the module.
    store.set(std::string(path), std::move(*patched));
    return true;
}

// The order of the steps matters for the fragment module, which several lists edit in turn. The
// other modules get one list each, and a failure there does not stop the steps that follow.
LeanShaderOutcome patch_lean_shaders(render::ShaderStore& store) {
    using namespace lean_patches;
    LeanShaderOutcome outcome;
    patch_embedded_shader(store, ambient_module, rim_light());
    patch_embedded_shader(store, shadow_module, shadows());
    patch_embedded_shader(store, lighting_module, fog());

    // The fragment module's groups apply one after the other, each on its own.
    if (std::expected<std::string_view, PatchError> text = module_text(store, fragment_module);
        !text) {
        warn_left_unchanged(fragment_module, text.error());
    } else {
        std::string current(*text);
        bool any = false;
        // Runs one list on the text gathered so far. On failure current keeps the earlier groups'
        // edits, so the next group starts from the last good text.
        auto group = [&](std::span<const ShaderPatch> patches) {
            std::expected<std::string, PatchError> patched = apply_shader_patches(current, patches);
            if (!patched) {
                warn_patches_left_out(fragment_module, patches.size(), patched.error());
                return false;
            }
            current = std::move(*patched);
            any = true;
            return true;
        };
        outcome.grain = group(grain());
        // The cloak and the outline insert at the same point, so this order puts the cloak's lines
        // first in the shader. The outline then scales the alpha that the cloak has set.
        group(cloak());
        outcome.outline = group(outline());
        group(baked_occlusion());
        // One write covers all the groups that applied; when none did, the store is not touched.
        if (any) {
            store.set(std::string(fragment_module), std::move(current));
        }
    }

    // NOTE: the wet ground leans on the ambient light leaving out specular for ior below 1.
    if (patch_embedded_shader(store, fragment_module, ambient_specular())) {
        // Each call reads the module from the store again, so this list builds on the text that
        // the previous call and the groups above wrote back.
        patch_embedded_shader(store, fragment_module, wet_ground());
    }
    patch_embedded_shader(store, vertex_module, grass());
    return outcome;
}

void LeanShadersPlugin::build(ecs::App& app) const {
    auto* store = app.world().get_resource<render::ShaderStore>();
    // The pointer is dereferenced right after this check, so fail_startup must not return.
    if (store == nullptr) {
        fail_startup(
            log_module,
            "the shader patches need the renderer's shader store: add them after the render "
            "plugin");
    }
    LeanShaderOutcome outcome = patch_lean_shaders(*store);
    if (outcome.grain) {
        app.insert_resource(GrainPatched{});
    }
    if (outcome.outline) {
        app.insert_resource(OutlinePatched{});
    }
}

}  // namespace vornhall::base
