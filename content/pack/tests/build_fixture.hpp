#pragma once
// The sources of a whole pack for tests: the shared fixture rules text, the built-in arena
// maps and fish text, and the shared fixture class file with the few edits that let every
// check of the build pass (written back as RON text, so the build reads it like any class
// file). Tests edit the class record or the texts one change at a time. Compiled once, in
// build_fixture.cpp.

#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/embedded.hpp"

#include "content/pack/build.hpp"
#include "content/pack/tests/buildable/buildable_fixture.hpp"
#include "content/pack/tests/class_fixture.hpp"
#include "content/tests/support/fixtures.hpp"

namespace vornhall::content::test_pack {

/// The fixture class file edited to pass every check of the whole build.
ClassFile buildable_warden();

/// The texts of a pack, owned, and the sources that view them.
struct Sources {
    std::string rules;
    std::string fish;
    std::vector<std::string> maps;
    std::vector<std::pair<std::string, std::string>> classes;

    /// The fixture rules, the built-in fish and maps, and the buildable warden.
    Sources();

    /// Views of the texts, valid while `this` is unchanged.
    struct View {
        std::vector<EmbeddedFile> maps;
        std::vector<EmbeddedFile> classes;
        PackSources sources;
    };

    [[nodiscard]] View view() const;

    [[nodiscard]] std::expected<Pack, ContentError> build() const;
};

/// The sources with the class file edited by `edit`.
Sources with_class(const std::function<void(ClassFile&)>& edit);

/// The display text of a build's failure, or "ok".
std::string build_outcome(const Sources& sources);

}  // namespace vornhall::content::test_pack
