// Reads arbitrary bytes as RON, generically and through a typed record, and checks that
// every accepted text survives writing in both layouts and reading back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"
#include "engine/ron/value.hpp"

namespace fuzz {

using namespace vornhall::ron;

// Each input passes twice through check_round_trip, then through typed reads whose results are
// dropped, so those can only expose crashes or sanitizer reports. The round trip holds a tree
// read, a skip and a reread of the written tree against one another over the same text, and aborts
// on a disagreement so that the fuzzer records the input. Kind, Shape and Sample exist to drive
// the typed readers through enumerations, records, optionals, lists, maps and recursion.
enum class Kind : std::uint8_t { Stun, Fear };
// Order must match the enumerators, because read_unit_enum casts the index of the matched name:
// "Fear" at index 1 becomes Kind::Fear.
constexpr std::string_view kind_names[] = {"Stun", "Fear"};
Status read_value(Reader& reader, Kind& out) {
    return read_unit_enum(reader, "Kind", kind_names, out);
}

namespace shape {
struct Dot {};
struct Circle {
    float radius = 0.0f;
};
struct Pair {
    Kind kind = Kind::Stun;
    std::uint32_t amount = 0;
};
struct Box {
    float width = 0.0f;
    std::optional<std::string> label;
};
}  // namespace shape
using Shape = std::variant<shape::Dot, shape::Circle, shape::Pair, shape::Box>;

namespace shape {
constexpr Field<Box> box_fields[] = {required<&Box::width>("width"),
                                     with_default<&Box::label>("label")};
constexpr RecordDesc<Box> box_desc{"Shape::Box", box_fields};
constexpr VariantCase<Shape> shape_cases[] = {
    unit_case<Dot>("Dot"),
    value_case<&Circle::radius>("Circle"),
    tuple_case<&Pair::kind, &Pair::amount>("Pair"),
    struct_case<box_desc>("Box"),
};
constexpr EnumDesc<Shape> shape_desc{"Shape", shape_cases};
// Has to live in namespace shape: Shape is an alias of std::variant, so argument-dependent lookup
// from the vector reader finds this overload through the alternatives' namespace, not through
// fuzz.
Status read_value(Reader& reader, Shape& out) { return read_enum(reader, shape_desc, out); }
}  // namespace shape

struct Sample {
    std::string id;
    float duration = 0.0f;
    std::uint8_t count = 1;
    std::optional<std::uint32_t> limit;
    std::vector<Shape> shapes;
    // Makes the record recursive; every nested list and record group takes a nesting level of the
    // reader.
    std::vector<Sample> children;
    std::map<std::string, std::pair<std::int16_t, double>> table;
};
constexpr Field<Sample> sample_fields[] = {
    required<&Sample::id>("id"),
    required<&Sample::duration>("duration"),
    with_default<&Sample::count>("count"),
    with_default<&Sample::limit>("limit"),
    with_default<&Sample::shapes>("shapes"),
    with_default<&Sample::children>("children"),
    with_default<&Sample::table>("table"),
};
constexpr RecordDesc<Sample> sample_desc{"Sample", sample_fields};
Status read_value(Reader& reader, Sample& out) { return read_record(reader, sample_desc, out); }

void check_round_trip(std::string_view text, const ReaderOptions& options) {
    Reader reader(text, options);
    if (!reader.read_attributes()) {
        return;
    }
    const std::size_t start = reader.offset();
    Value value;
    // Trailing text counts as a rejection, here and for the skipper, so both verdicts cover the
    // whole input.
    const bool read = read_value(reader, value).has_value() && reader.expect_end().has_value();
    // NOTE: skipping accepts exactly what reading a tree accepts.
    Reader skipper(text, options);
    if (!skipper.read_attributes() || skipper.offset() != start) {
        std::abort();
    }
    const bool skipped = skipper.skip_value().has_value() && skipper.expect_end().has_value();
    if (skipped != read) {
        std::abort();
    }
    if (!read) {
        return;
    }
    for (bool pretty : {false, true}) {
        Writer writer(WriterOptions{.pretty = pretty, .newline = pretty ? "\r\n" : "\n"});
        write_value(writer, value);
        // The written text is read without read_attributes, so it must not depend on extensions
        // that the input's own attribute line switched on. It must also fit the same depth limit.
        Reader again(writer.text(), options);
        Value copy;
        if (!read_value(again, copy) || !again.expect_end() || !same_value(value, copy)) {
            std::abort();
        }
    }
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::check_round_trip(text, {});
    // A limit of 3 lets short inputs reach the depth check, where reading and skipping must still
    // agree.
    fuzz::check_round_trip(text, vornhall::ron::ReaderOptions{.max_depth = 3});
    (void)vornhall::ron::read_document<fuzz::Sample>(text);
    (void)vornhall::ron::read_document<std::vector<std::optional<float>>>(text);
    // This pass calls neither read_attributes nor expect_end, and skips unknown fields, a path
    // sample_desc does not select.
    vornhall::ron::Reader lenient(text);
    fuzz::Sample sample;
    (void)vornhall::ron::read_record(
        lenient, vornhall::ron::RecordDesc<fuzz::Sample>{"Sample", fuzz::sample_fields,
                                                         vornhall::ron::UnknownFields::Skip},
        sample);
    return 0;
}
