#pragma once
// The built-in visuals text read once, and resolved once against the built-in pack, for the
// tests of the text. A text that fails fails the test that asked for it, with the error.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/builtin/builtin_texts.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/visuals.hpp"
#include "content/visuals/visuals_file.hpp"

namespace vornhall::content::builtin_visuals {

/// The built-in pack, assembled once.
[[nodiscard]] inline const Pack& pack() {
    static const Pack built = [] {
        std::expected<Pack, ContentError> assembled = assemble_builtin_content();
        if (!assembled) {
            ADD_FAILURE() << fmt_content_error(assembled.error());
            return Pack{};
        }
        return std::move(*assembled);
    }();
    return built;
}

/// The built-in text as read, before any name is resolved.
[[nodiscard]] inline const visuals::VisualsFile& text_file() {
    static const visuals::VisualsFile file = [] {
        std::expected<visuals::VisualsFile, ContentError> read =
            visuals::read_visuals_file(builtin_visuals_text());
        if (!read) {
            ADD_FAILURE() << fmt_content_error(read.error());
            return visuals::VisualsFile{};
        }
        return std::move(*read);
    }();
    return file;
}

/// The built-in text resolved against the built-in pack.
[[nodiscard]] inline const visuals::Visuals& looks() {
    static const visuals::Visuals resolved = [] {
        std::expected<visuals::Visuals, ContentError> parsed =
            visuals::parse_visuals(builtin_visuals_text(), pack());
        if (!parsed) {
            ADD_FAILURE() << fmt_content_error(parsed.error());
            return visuals::Visuals{};
        }
        return std::move(*parsed);
    }();
    return resolved;
}

/// The id the built-in pack gives `name`; a missing name fails the test and gives 0.
template <typename Id>
[[nodiscard]] Id id_of(std::optional<Id> id, std::string_view name) {
    EXPECT_TRUE(id.has_value()) << "the built-in pack has no " << name;
    return id.value_or(Id{0});
}
[[nodiscard]] inline SpellId spell(std::string_view name) {
    return id_of(find_spell_id(pack(), name), name);
}
[[nodiscard]] inline AuraId aura(std::string_view name) {
    return id_of(find_aura_by_name(pack(), name), name);
}
[[nodiscard]] inline PetId pet(std::string_view name) {
    return id_of(find_pet_by_name(pack(), name), name);
}
[[nodiscard]] inline ClassId class_of(std::string_view name) {
    return id_of(find_class_by_name(pack(), name), name);
}
[[nodiscard]] inline TrapId trap(std::string_view name) {
    return id_of(find_trap_by_name(pack(), name), name);
}
[[nodiscard]] inline AreaId area(std::string_view name) {
    return id_of(find_area_by_name(pack(), name), name);
}

}  // namespace vornhall::content::builtin_visuals
