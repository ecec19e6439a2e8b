/*
 * Rewrites the renderer's embedded shader modules by text substitution while the plugin is being
 * built. Each list of patches is all or nothing: it is applied to a copy of the module's text,
 * which replaces the original only when every anchor occurred exactly as often as expected. A list
 * that doesn't fit costs a warning and its own look, and the remaining lists are still tried. The
 * results for the grain and outline lists end up as marker resources on the app.
 */
#include "client/src/lean_shaders/lean_shaders.hpp"

#include <fmt/format.h>

#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "engine/core/quoted.hpp"
#include "engine/core/unicode.hpp"

namespace vornhall::client {
namespace {

constexpr std::string_view log_module = "shaders";

/// Non-overlapping occurrences of `anchor` in `text`.
std::size_t count_occurrences(std::string_view text, std::string_view anchor) {
    // An empty anchor would match at every position without moving the search on, so the loop
    // below would never end.
    if (anchor.empty()) {
        return 0;
    }
    std::size_t found = 0;
    // Steps over the whole anchor, as `replace_all` does, so the count equals the number of
    // replacements: "aa" in "aaa" is found at 0, the search resumes at 2, and the count is 1.
    for (std::size_t at = text.find(anchor); at != std::string_view::npos;
         at = text.find(anchor, at + anchor.size())) {
        ++found;
    }
    return found;
}

// Copies the gaps between anchors into a new string. Inserted text is not searched again, so a
// replacement may contain its own anchor: "a" to "aa" turns "a b" into "aa b".
std::string replace_all(std::string_view text, std::string_view anchor, std::string_view with) {
    std::string out;
    out.reserve(text.size() + with.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(anchor); at != std::string_view::npos;
         at = text.find(anchor, from)) {
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + anchor.size();
    }
    // The tail after the last anchor, or the whole text if there was none.
    out.append(text.substr(from));
    return out;
}

void warn_left_unchanged(std::string_view path, const PatchError& error) {
    log::warn(log_module, "{}: left as the engine's renderer wrote it: {}", path,
              describe_patch_error(error));
}

// `patches` is the length of the whole list, since one mismatch drops all of it.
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
    // The view doesn't own the text, so both callers work on a string copy before they write to
    // the store.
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
    // Throws for an alternative not handled above, so a new kind of error needs its own branch
    // before this line.
    const auto& mismatch = std::get<AnchorMismatch>(error);
    return fmt::format("expected {} {} times, found it {}", quoted_text(mismatch.anchor),
                       mismatch.expected, mismatch.found);
}

std::expected<std::string, PatchError> apply_shader_patches(std::string_view text,
                                                            std::span<const ShaderPatch> patches) {
    std::string current(text);
    for (const ShaderPatch& patch : patches) {
        // Counts in the text as the earlier patches left it, so an anchor may be something an
        // earlier patch inserted, and the order of a list matters.
        const std::size_t found = count_occurrences(current, patch.find);
        // Too many is as wrong as too few, because `replace_all` would rewrite the extra places as
        // well.
        if (found != patch.count) {
            return std::unexpected(
                PatchError{AnchorMismatch{std::string(patch.find), patch.count, found}});
        }
        current = replace_all(current, patch.find, patch.replace);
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
        // Works on `current`, which moves forward only on success, so a failed group leaves the
        // next one the text of the last group that fitted.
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
        group(cloak());
        outcome.outline = group(outline());
        group(baked_occlusion());
        // With no group applied the store isn't written, and the module keeps its revision.
        if (any) {
            store.set(std::string(fragment_module), std::move(current));
        }
    }

    // NOTE: the wet ground leans on the ambient light leaving out specular for ior below 1.
    if (patch_embedded_shader(store, fragment_module, ambient_specular())) {
        patch_embedded_shader(store, fragment_module, wet_ground());
    }
    patch_embedded_shader(store, vertex_module, grass());
    return outcome;
}

void LeanShadersPlugin::build(ecs::App& app) const {
    auto* store = app.world().get_resource<render::ShaderStore>();
    // The dereference below relies on `fail_startup` not returning.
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

}  // namespace vornhall::client
