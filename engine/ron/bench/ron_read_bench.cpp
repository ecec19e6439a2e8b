// Reading speed of about 500 KB of synthetic class-file-like RON (spells with effects,
// auras with modifiers), into typed records, into a value tree and skipped, next to
// nlohmann-json parsing the same data written as JSON.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"
#include "engine/ron/value.hpp"

namespace bench {

using namespace vornhall::ron;

// --- Records ---

enum class School : std::uint8_t { Physical, Arcane, Fire, Frost, Nature, Shadow, Holy };
// Names stand in the order of the enumerators, as the position is all that links a name to its
// value. `make_texts` also picks from this array, with a modulus of 7 that must follow its length.
constexpr std::string_view school_names[] = {"Physical", "Arcane", "Fire", "Frost",
                                             "Nature",   "Shadow", "Holy"};
Status read_value(Reader& r, School& out) { return read_unit_enum(r, "School", school_names, out); }

enum class Target : std::uint8_t { Target, Caster, EnemiesNearCaster, Pet };
constexpr std::string_view target_names[] = {"Target", "Caster", "EnemiesNearCaster", "Pet"};
// The reader is given "RecipientsDef" as the type's name, which differs from the C++ name.
Status read_value(Reader& r, Target& out) {
    return read_unit_enum(r, "RecipientsDef", target_names, out);
}

enum class Control : std::uint8_t { Stun, Incapacitate, Fear, Root, Silence, Disorient, Horror };
constexpr std::string_view control_names[] = {"Stun",    "Incapacitate", "Fear",  "Root",
                                              "Silence", "Disorient",    "Horror"};
Status read_value(Reader& r, Control& out) {
    return read_unit_enum(r, "Control", control_names, out);
}

namespace kind {
struct Damage { float amount = 0.0f; };
struct Heal { float amount = 0.0f; };
struct ApplyAura { std::string aura; };
// The one effect with two members, so it is written with named fields, as in `Interrupt(lockout:
// 4.0, spent: true)`, and needs a record description of its own.
struct Interrupt { float lockout = 0.0f; bool spent = false; };
}  // namespace kind
using EffectKind = std::variant<kind::Damage, kind::Heal, kind::ApplyAura, kind::Interrupt>;

namespace kind {
constexpr Field<Interrupt> interrupt_fields[] = {required<&Interrupt::lockout>("lockout"),
                                                 with_default<&Interrupt::spent>("spent")};
// Passed as a template argument to `struct_case` below, so it has to be a constexpr object at
// namespace scope, defined before `cases`.
constexpr RecordDesc<Interrupt> interrupt_desc{"EffectKindDef::Interrupt", interrupt_fields};
// Ties a name in the text to an alternative of the variant. A `value_case` names the member that
// takes the single value in the brackets: `ApplyAura("aura_6")` fills `ApplyAura::aura`.
constexpr VariantCase<EffectKind> cases[] = {
    value_case<&Damage::amount>("Damage"),
    value_case<&Heal::amount>("Heal"),
    value_case<&ApplyAura::aura>("ApplyAura"),
    struct_case<interrupt_desc>("Interrupt"),
};
constexpr EnumDesc<EffectKind> desc{"EffectKindDef", cases};
// Must live in this namespace. `EffectKind` is an alias of a std::variant, so argument-dependent
// lookup searches the namespaces of its alternatives, here `kind`, and not the enclosing `bench`.
Status read_value(Reader& r, EffectKind& out) { return read_enum(r, desc, out); }
}  // namespace kind

namespace modifier {
// Carries no data; being the active alternative is the whole message.
struct Stealth {};
struct Absorb { std::uint32_t amount = 0; };
struct SchoolDamageTaken { School school = School::Physical; float share = 0.0f; };
struct Periodic { float interval = 0.0f; float amount = 0.0f; };
}  // namespace modifier
using Modifier = std::variant<modifier::Stealth, modifier::Absorb, modifier::SchoolDamageTaken,
                              modifier::Periodic>;

namespace modifier {
constexpr Field<Periodic> periodic_fields[] = {required<&Periodic::interval>("interval"),
                                               required<&Periodic::amount>("amount")};
constexpr RecordDesc<Periodic> periodic_desc{"ModifierDef::Periodic", periodic_fields};
// Uses all four forms of a variant: the bare `Stealth`, `Absorb(900)` with one value,
// `SchoolDamageTaken(Fire, 0.75)` with values by position, and `Periodic(interval: 3.0, amount:
// -160.0)` with named fields. In a `tuple_case` the order of the member pointers is the order in
// the text.
constexpr VariantCase<Modifier> cases[] = {
    unit_case<Stealth>("Stealth"),
    value_case<&Absorb::amount>("Absorb"),
    tuple_case<&SchoolDamageTaken::school, &SchoolDamageTaken::share>("SchoolDamageTaken"),
    struct_case<periodic_desc>("Periodic"),
};
constexpr EnumDesc<Modifier> desc{"ModifierDef", cases};
// In `modifier` for the same lookup reason as the overload in `kind`. The separate namespaces also
// let both variants call their tables `cases` and `desc`.
Status read_value(Reader& r, Modifier& out) { return read_enum(r, desc, out); }
}  // namespace modifier

// One entry of a spell's effect list. The generated text writes `chance` in three ways, as `None`,
// as `Some(0.25)` and left out, and the last works because the field is declared with a default.
struct Effect {
    Target to = Target::Target;
    EffectKind effect;
    std::optional<float> chance;
};
constexpr Field<Effect> effect_fields[] = {required<&Effect::to>("to"),
                                           required<&Effect::effect>("effect"),
                                           with_default<&Effect::chance>("chance")};
constexpr RecordDesc<Effect> effect_desc{"EffectDef", effect_fields};
Status read_value(Reader& r, Effect& out) { return read_record(r, effect_desc, out); }

// Only `id` and `name` are required. The generator writes all eleven fields for every spell, so
// the benchmark measures full records and not the filling in of defaults.
struct Spell {
    std::string id;
    std::string name;
    School school = School::Physical;
    float cast_time = 0.0f;
    float cooldown = 0.0f;
    std::optional<float> cost;
    std::uint8_t charges = 1;
    float range = 0.0f;
    std::vector<Control> usable_while;
    std::vector<Effect> effects;
    std::string description;
};
constexpr Field<Spell> spell_fields[] = {
    required<&Spell::id>("id"),           required<&Spell::name>("name"),
    with_default<&Spell::school>("school"), with_default<&Spell::cast_time>("cast_time"),
    with_default<&Spell::cooldown>("cooldown"), with_default<&Spell::cost>("cost"),
    with_default<&Spell::charges>("charges"), with_default<&Spell::range>("range"),
    with_default<&Spell::usable_while>("usable_while"), with_default<&Spell::effects>("effects"),
    with_default<&Spell::description>("description"),
};
constexpr RecordDesc<Spell> spell_desc{"SpellDef", spell_fields};
Status read_value(Reader& r, Spell& out) { return read_record(r, spell_desc, out); }

// Generated as a bare `( ... )` without a type name, whereas spells are written `SpellDef( ... )`,
// so the benchmark reads both spellings of a record.
struct Aura {
    std::string id;
    std::string name;
    float duration = 0.0f;
    bool harmful = false;
    std::uint8_t max_stacks = 1;
    std::vector<Modifier> modifiers;
};
constexpr Field<Aura> aura_fields[] = {
    required<&Aura::id>("id"),           required<&Aura::name>("name"),
    required<&Aura::duration>("duration"), with_default<&Aura::harmful>("harmful"),
    with_default<&Aura::max_stacks>("max_stacks"), with_default<&Aura::modifiers>("modifiers"),
};
constexpr RecordDesc<Aura> aura_desc{"AuraDef", aura_fields};
Status read_value(Reader& r, Aura& out) { return read_record(r, aura_desc, out); }

// The root of the document. All three fields are required, so a text cut off before the auras is
// an error and not a smaller result.
struct ClassFile {
    std::string name;
    std::vector<Spell> spells;
    std::vector<Aura> auras;
};
constexpr Field<ClassFile> class_fields[] = {required<&ClassFile::name>("name"),
                                             required<&ClassFile::spells>("spells"),
                                             required<&ClassFile::auras>("auras")};
constexpr RecordDesc<ClassFile> class_desc{"ClassFile", class_fields};
Status read_value(Reader& r, ClassFile& out) { return read_record(r, class_desc, out); }

// --- Synthetic texts ---

struct Texts {
    std::string ron;
    std::string json;
};

/// About `target` bytes of RON and the same data as JSON.
Texts make_texts(std::size_t target) {
    // Builds both texts in one loop from the same numbers, so they can't drift apart. Each pass
    // writes one spell and one aura; the auras are gathered in separate strings because their list
    // comes after all the spells.
    Texts t;
    t.ron = "// Synthetic class file\nClassFile(\n    name: \"Bench\",\n    spells: [\n";
    t.json = "{\"name\": \"Bench\", \"spells\": [\n";
    std::string auras_ron;
    std::string auras_json;
    // The target applies to the RON text alone, auras included. The check comes before a pass, so
    // the text ends up over the target by at most one spell and aura plus the closing lines; the
    // JSON gets whatever length the same entries need.
    for (int i = 0; t.ron.size() + auras_ron.size() < target; ++i) {
        const std::string_view school = school_names[static_cast<std::size_t>(i) % 7];
        // Runs from 100 to 412 in steps of 3.25. Multiples of a quarter are exact in a float, so
        // no long rounding tails are printed.
        const float amount = 100.0f + static_cast<float>(i % 97) * 3.25f;
        // For i = 6 this writes school Holy, cast_time 0.5, cooldown 9.0, cost Some(16.0), charges
        // 1 and Damage(119.5). The `ApplyAura` name matches the aura written in the same pass.
        t.ron += fmt::format(
            "        SpellDef(\n            id: \"spell_{0}\",\n            name: \"Spell Number "
            "{0}\",\n"
            "            school: {1},\n            cast_time: {2:.1f},\n            cooldown: "
            "{3:.1f},\n"
            "            cost: Some({4:.1f}),\n            charges: {5},\n            range: "
            "30.0,\n"
            "            usable_while: [Stun, Fear],\n"
            "            effects: [\n"
            "                (to: Target, effect: Damage({6}), chance: None),\n"
            "                (to: Caster, effect: ApplyAura(\"aura_{0}\")),\n"
            "                (to: EnemiesNearCaster, effect: Interrupt(lockout: 4.0, spent: true), "
            "chance: Some(0.25)),\n"
            "            ],\n"
            "            description: \"Deals {6} {1} damage and applies a lasting effect.\",\n"
            "        ),\n",
            i, school, (i % 5) * 0.5, (i % 13) * 1.5, 10.0 + i % 40, 1 + i % 3, amount);
        // The JSON form of the same spell: a variant becomes an object with one key, `None`
        // becomes null and `Some(x)` plain x, and the second effect again leaves `chance` out.
        // Argument 7 is the comma, put before every entry except the first, since JSON allows no
        // trailing comma as the RON text has.
        t.json += fmt::format(
            "{7}{{\"id\": \"spell_{0}\", \"name\": \"Spell Number {0}\", \"school\": \"{1}\", "
            "\"cast_time\": {2:.1f}, \"cooldown\": {3:.1f}, \"cost\": {4:.1f}, \"charges\": {5}, "
            "\"range\": 30.0, \"usable_while\": [\"Stun\", \"Fear\"], \"effects\": ["
            "{{\"to\": \"Target\", \"effect\": {{\"Damage\": {6}}}, \"chance\": null}}, "
            "{{\"to\": \"Caster\", \"effect\": {{\"ApplyAura\": \"aura_{0}\"}}}}, "
            "{{\"to\": \"EnemiesNearCaster\", \"effect\": {{\"Interrupt\": {{\"lockout\": 4.0, "
            "\"spent\": true}}}}, "
            "\"chance\": 0.25}}], "
            "\"description\": \"Deals {6} {1} damage and applies a lasting effect.\"}}\n",
            i, school, (i % 5) * 0.5, (i % 13) * 1.5, 10.0 + i % 40, 1 + i % 3, amount,
            i == 0 ? "" : ",");
        // For i = 6 this gives duration 10.0, harmful true, max_stacks 2 and Absorb(906). The four
        // modifiers cover the four variant forms, and the Periodic amount adds a negative number.
        auras_ron += fmt::format(
            "        (\n            id: \"aura_{0}\",\n            name: \"Aura {0}\",\n           "
            " duration: {1:.1f},\n"
            "            harmful: {2},\n            max_stacks: {3},\n            modifiers: [\n"
            "                Stealth,\n                Absorb({4}),\n                "
            "SchoolDamageTaken({5}, 0.75),\n"
            "                Periodic(interval: 3.0, amount: -160.0),\n            ],\n        "
            "),\n",
            i, 4.0 + i % 20, i % 2 == 0 ? "true" : "false", 1 + i % 5, 900 + i, school);
        // Here `Stealth` is a plain string and the tuple variant an object holding an array. The
        // comma is argument 6 in this call, not 7 as for spells.
        auras_json += fmt::format(
            "{6}{{\"id\": \"aura_{0}\", \"name\": \"Aura {0}\", \"duration\": {1:.1f}, "
            "\"harmful\": {2}, "
            "\"max_stacks\": {3}, \"modifiers\": [\"Stealth\", {{\"Absorb\": {4}}}, "
            "{{\"SchoolDamageTaken\": [\"{5}\", 0.75]}}, {{\"Periodic\": {{\"interval\": 3.0, "
            "\"amount\": -160.0}}}}]}}\n",
            i, 4.0 + i % 20, i % 2 == 0 ? "true" : "false", 1 + i % 5, 900 + i, school,
            i == 0 ? "" : ",");
    }
    // Closes the spell list before the gathered auras are added, then closes the aura list and the
    // document.
    t.ron += "    ],\n    auras: [\n" + auras_ron + "    ],\n)\n";
    t.json += "], \"auras\": [\n" + auras_json + "]}\n";
    return t;
}

const Texts& texts() {
    // Built on the first call and kept for the whole run, so the benchmarks read the same bytes.
    // Each one calls this before its loop, which keeps the building out of the measured time.
    static const Texts t = make_texts(500 * 1024);
    return t;
}

// --- Benchmarks ---

void BM_RonReadRecords(benchmark::State& state) {
    // Measures text to typed records. A new `ClassFile` is made and destroyed in each pass, so the
    // time includes allocating and freeing its strings and vectors.
    const std::string& text = texts().ron;
    for (auto _ : state) {
        Result<ClassFile> file = read_document<ClassFile>(text);
        if (!file) {
            // Reports the parse error as the benchmark's result and leaves before a throughput is
            // set, so a broken text can't pass for a fast one.
            state.SkipWithError(to_string(file.error()).c_str());
            return;
        }
        benchmark::DoNotOptimize(file->spells.size());
    }
    // Total bytes over all passes, from which the library works out bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RonReadRecords)->Unit(benchmark::kMillisecond);

void BM_RonReadValueTree(benchmark::State& state) {
    const std::string& text = texts().ron;
    for (auto _ : state) {
        // A reader moves forward through its text, so each pass needs a new one. The value tree
        // takes any RON, without the record descriptions; the difference from the typed read shows
        // what the target form costs.
        Reader reader(text);
        Value value;
        if (!read_value(reader, value)) {
            state.SkipWithError("value tree read failed");
            return;
        }
        benchmark::DoNotOptimize(value.items.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RonReadValueTree)->Unit(benchmark::kMillisecond);

void BM_RonSkipValue(benchmark::State& state) {
    const std::string& text = texts().ron;
    for (auto _ : state) {
        Reader reader(text);
        // Goes over the whole document without building a result, so it shows the cost of walking
        // the text alone. Checking the result also makes sure the skip reached the end of the
        // value.
        if (!reader.skip_value()) {
            state.SkipWithError("skip failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RonSkipValue)->Unit(benchmark::kMillisecond);

void BM_JsonParseNlohmann(benchmark::State& state) {
    const std::string& text = texts().json;
    for (auto _ : state) {
        // No error check is needed, as this form of `parse` throws on malformed input. It builds a
        // full tree, so the value-tree benchmark is its closest counterpart.
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value.size());
    }
    // Counted in JSON bytes, while the other benchmarks count RON bytes. The texts hold the same
    // data in different lengths, so compare the time per pass; the two counters give the sizes
    // needed to relate the throughputs.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["json_bytes"] = static_cast<double>(text.size());
    state.counters["ron_bytes"] = static_cast<double>(texts().ron.size());
}
BENCHMARK(BM_JsonParseNlohmann)->Unit(benchmark::kMillisecond);

}  // namespace bench
