/*
 * Turns a RON scenery text into a `Scenery` through one compile-time table that ties field names
 * to members. `read_value` and `visit_scenery` both hand that table to the ron reader, so a record
 * read whole and one whose name is already consumed accept the same fields. `parse_scenery` takes
 * a whole text and turns a reader error into a `ContentError`.
 */
#include "content/scenery/scenery.hpp"

#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content::scenery {

namespace {

// A member added to `Scenery` needs an entry here, or a text that writes it is refused for an
// unknown field. A text without `paint` fails, while one without `grid` keeps the empty list.
constexpr ron::Field<Scenery> scenery_fields[] = {
    ron::required<&Scenery::tiles>("tiles"),
    ron::with_default<&Scenery::cell_size>("cell_size"),
    ron::required<&Scenery::extent>("extent"),
    ron::with_default<&Scenery::grid>("grid"),
    ron::required<&Scenery::paint>("paint"),
    ron::with_default<&Scenery::variations>("variations"),
    ron::with_default<&Scenery::ground_tint>("ground_tint"),
    ron::with_default<&Scenery::wet>("wet"),
    ron::with_default<&Scenery::obstacles>("obstacles"),
    ron::with_default<&Scenery::floors>("floors"),
    ron::with_default<&Scenery::edge>("edge"),
    ron::with_default<&Scenery::walls>("walls"),
    ron::with_default<&Scenery::enclosures>("enclosures"),
    ron::with_default<&Scenery::gates>("gates"),
    ron::with_default<&Scenery::ready_buttons>("ready_buttons"),
    ron::with_default<&Scenery::props>("props"),
    ron::with_default<&Scenery::spikes>("spikes"),
    ron::with_default<&Scenery::tubes>("tubes"),
    ron::with_default<&Scenery::decals>("decals"),
    ron::with_default<&Scenery::pools>("pools"),
    ron::with_default<&Scenery::shafts>("shafts"),
    ron::with_default<&Scenery::railings>("railings"),
    ron::with_default<&Scenery::ledges>("ledges"),
    ron::with_default<&Scenery::lighting>("lighting"),
    ron::with_default<&Scenery::grade>("grade"),
    ron::with_default<&Scenery::outskirts>("outskirts"),
    ron::with_default<&Scenery::scatter>("scatter"),
    ron::with_default<&Scenery::sky>("sky"),
    ron::with_default<&Scenery::team_color>("team_color"),
};
constexpr ron::RecordDesc<Scenery> scenery_desc{"Scenery", scenery_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Scenery& out) {
    return ron::read_record(reader, scenery_desc, out);
}

ron::Result<Scenery> visit_scenery(ron::Reader& reader) {
    Scenery scenery;
    if (ron::Status s = ron::read_fields(reader, scenery_desc, scenery); !s) {
        return std::unexpected(s.error());
    }
    return scenery;
}

std::expected<Scenery, ContentError> parse_scenery(std::string_view text) {
    ron::Result<Scenery> scenery = read_content_text<Scenery>(text);
    if (!scenery) {
        return std::unexpected(make_parse("scenery", scenery.error()));
    }
    // Moved out explicitly because the two results carry different error types; without the move
    // the whole record and its lists would be copied.
    return std::move(*scenery);
}

}  // namespace vornhall::content::scenery
