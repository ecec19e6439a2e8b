#pragma once
// Shader texts keyed by path ("render/pbr_fragment.glsl"), with `#include "path"` lines
// resolved from the same store. The renderer's own modules are embedded in the program;
// other code may replace a module's text before (or after) it is compiled: the renderer
// notices the changed revision and rebuilds the programs that use it.
//
// The standard material's modules mark the places other code may change with hook lines,
// comments that the compiler ignores, each name once per module:
//   // hook: name            a point where code may be inserted;
//   // hook: name begin      a region whose lines up to `// hook: name end` are the default
//                           code, used unless something replaces it.
// Each module's opening comment lists its hooks and what the code there may read and change.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/embedded.hpp"

namespace vornhall::render {

/// The renderer's shader modules as compiled into the program (paths without "render/").
[[nodiscard]] std::span<const EmbeddedFile> builtin_shader_files();

/// A shader text with every include expanded, and the modules it was built from.
struct ResolvedShader {
    std::string text;
    /// Each module used (the root first) with the revision that was read.
    std::vector<std::pair<std::string, std::uint64_t>> modules;
};

/// Shader modules by path.
class ShaderStore {
public:
    /// A store holding the renderer's built-in modules under "render/".
    [[nodiscard]] static ShaderStore with_builtin_shaders();

    /// The module's text, if stored.
    [[nodiscard]] std::optional<std::string_view> get(std::string_view path) const;
    /// Stores (or replaces) a module; its revision goes up.
    void set(std::string path, std::string text);
    /// The module's revision (0 when absent). Changes with every `set`.
    [[nodiscard]] std::uint64_t revision(std::string_view path) const;
    /// All stored paths, sorted.
    [[nodiscard]] std::vector<std::string> paths() const;

    /// The module's text with `#include "path"` lines replaced by those modules (each
    /// module at most once); an error text for a missing module.
    [[nodiscard]] std::expected<ResolvedShader, std::string> resolve(std::string_view path) const;

private:
    struct Module {
        std::string text;
        std::uint64_t revision = 0;
    };
    std::unordered_map<std::string, Module> modules_;
    std::uint64_t next_revision_ = 1;
};

}  // namespace vornhall::render
