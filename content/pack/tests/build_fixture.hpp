#pragma once
// The sources of a whole pack for tests: the shared fixture rules text, the built-in arena
// maps and fish text, and the shared fixture class file with the few edits that let every
// check of the build pass (written back as RON text, so the build reads it like any class
// file). Tests edit the class record or the texts one change at a time.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/embedded.hpp"

#include "content/fishing/builtin_fish.hpp"
#include "content/pack/build.hpp"
#include "content/pack/tests/buildable_fixture.hpp"
#include "content/pack/tests/class_fixture.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content::test_pack {

/// The fixture class file edited to pass every check of the whole build.
inline ClassFile buildable_warden() { return make_buildable(read_warden()); }

/// The texts of a pack, owned, and the sources that view them.
struct Sources {
    std::string rules = testing::fixture_rules_text();
    std::string fish = std::string(fishing::builtin_fish_text());
    std::vector<std::string> maps;
    std::vector<std::pair<std::string, std::string>> classes;

    Sources() {
        for (const EmbeddedFile& map : builtin_map_texts()) {
            maps.emplace_back(map.bytes);
        }
        classes.emplace_back("warden.ron", class_text(buildable_warden()));
    }

    /// Views of the texts, valid while `this` is unchanged.
    struct View {
        std::vector<EmbeddedFile> maps;
        std::vector<EmbeddedFile> classes;
        PackSources sources;
    };

    [[nodiscard]] View view() const {
        View v;
        for (std::size_t i = 0; i < maps.size(); ++i) {
            v.maps.push_back(
                EmbeddedFile{builtin_map_names[i % builtin_map_names.size()], maps[i]});
        }
        for (const auto& [name, text] : classes) {
            v.classes.push_back(EmbeddedFile{name, text});
        }
        v.sources = PackSources{rules, v.maps, v.classes, fish};
        return v;
    }

    [[nodiscard]] std::expected<Pack, ContentError> build() const {
        const View v = view();
        return build_pack(v.sources);
    }
};

/// The sources with the class file edited by `edit`.
inline Sources with_class(const std::function<void(ClassFile&)>& edit) {
    Sources sources;
    ClassFile file = buildable_warden();
    edit(file);
    sources.classes[0].second = class_text(file);
    return sources;
}

/// The display text of a build's failure, or "ok".
inline std::string build_outcome(const Sources& sources) {
    const auto pack = sources.build();
    return pack ? std::string("ok") : fmt_content_error(pack.error());
}

}  // namespace vornhall::content::test_pack
