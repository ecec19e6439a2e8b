/*
 * Assembles the texts of a whole pack and runs the real build on them. An edited class record is
 * written back to text first, so tests go through the reader as well as the checks.
 */
#include "content/pack/tests/build_fixture.hpp"

#include "content/fishing/builtin_fish.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content::test_pack {

ClassFile buildable_warden() {
    return make_buildable(read_warden());
}

Sources::Sources()
    : rules(testing::fixture_rules_text()), fish(std::string(fishing::builtin_fish_text())) {
    for (const EmbeddedFile& map : builtin_map_texts()) {
        maps.emplace_back(map.bytes);
    }
    classes.emplace_back("warden.ron", class_text(buildable_warden()));
}

Sources::View Sources::view() const {
    View v;
    // The remainder keeps the name index in range should a test hold more maps than there are
    // built-in names.
    for (std::size_t i = 0; i < maps.size(); ++i) {
        v.maps.push_back(EmbeddedFile{builtin_map_names[i % builtin_map_names.size()], maps[i]});
    }
    for (const auto& [name, text] : classes) {
        v.classes.push_back(EmbeddedFile{name, text});
    }
    // Set after both loops, because growing the lists would leave earlier views of them stale.
    v.sources = PackSources{rules, v.maps, v.classes, fish};
    return v;
}

std::expected<Pack, ContentError> Sources::build() const {
    // Held in a local so the lists outlive the build that reads them.
    const View v = view();
    return build_pack(v.sources);
}

Sources with_class(const std::function<void(ClassFile&)>& edit) {
    Sources sources;
    ClassFile file = buildable_warden();
    edit(file);
    sources.classes[0].second = class_text(file);
    return sources;
}

std::string build_outcome(const Sources& sources) {
    const auto pack = sources.build();
    return pack ? std::string("ok") : fmt_content_error(pack.error());
}

}  // namespace vornhall::content::test_pack
