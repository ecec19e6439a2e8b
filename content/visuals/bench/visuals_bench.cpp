// Reading speed of a visuals text the size of the built-in one (218 KB: class, pet, spell,
// aura, talent, trap and area looks in the built-in text's proportions, with comments),
// next to nlohmann-json parsing the same content written as JSON.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/visuals/visuals_file.hpp"

namespace vornhall::content::visuals {
namespace {

// The target counts the bytes of the RON text alone; the JSON text gets whatever length the same
// entries take in that form.
constexpr std::size_t builtin_text_bytes = 218'032;

// make_texts picks a kit with i % 10 and also splits spells, auras and talents by i % 10, so the
// two are tied: spells fall to the first three names, auras to the next four and talents to the
// last three. Adding or removing a name changes that pairing.
constexpr std::string_view kits[] = {"druid",  "warrior", "mage",    "priest", "rogue",
                                     "hunter", "paladin", "warlock", "shaman", "death_knight"};
constexpr std::string_view attach_points[] = {"origin", "chest", "overhead", "hand left",
                                              "hand right"};

// Two forms of one content, grown side by side. Whatever is appended to one needs its counterpart
// in the other, comments aside, or the two benchmarks no longer measure the same data. make_texts
// also uses the type for single sections that it joins at the end.
struct Texts {
    std::string ron;
    std::string json;
};

/// A field holding a list of one effect, in both forms.
void add_effect_list(Texts& t, std::string_view field, std::string_view model, std::size_t i) {
    // For i = 9 the point is entry 9 % 5 = 4, "hand right", and the scale is 0.5 + 2 * 0.1,
    // written as 0.70. The scale runs from 0.5 to 1.1 and is written only when i divides by 3, so
    // the reader meets both full and shortened records.
    const std::string_view point = attach_points[i % std::size(attach_points)];
    const double scale = 0.5 + static_cast<double>(i % 7) * 0.1;
    if (i % 3 == 0) {
        t.ron +=
            fmt::format(R"(            {}: [(model: "{}", attach: Some("{}"), scale: {:.2f})],)"
                        "\n",
                        field, model, point, scale);
        // The leading comma is right only because each caller has already written "icon" into the
        // JSON object. Doubled braces are how fmt writes a single one.
        t.json += fmt::format(R"(, "{}": [{{"model": "{}", "attach": "{}", "scale": {:.2f}}}])",
                              field, model, point, scale);
    } else {
        t.ron += fmt::format(R"(            {}: [(model: "{}", attach: Some("{}"))],)"
                             "\n",
                             field, model, point);
        t.json +=
            fmt::format(R"(, "{}": [{{"model": "{}", "attach": "{}"}}])", field, model, point);
    }
}

// Each optional field hangs on its own remainder of i, which mixes short and long entries in a
// repeatable way. Entry 31, for example, has an impact (31 % 3 = 1), a casting effect (31 % 6 = 1)
// and a missile (31 % 9 = 4), but no comment line, animation, channel or nova.
void add_spell(Texts& t, std::string_view kit, std::size_t i, bool first) {
    const std::string name = fmt::format("{}.spell_number_{}", kit, i);
    const std::string icon = fmt::format("wow/interface/icons/spell_{}_{:02}.blp", kit, i % 40);
    const std::string model = fmt::format(
        "war3.w3mod/abilities/spells/{}/effect{}/effect{}target.mdx", kit, i % 9, i % 9);
    // Only the RON text gets the comment, because JSON has none and nlohmann's parser refuses them
    // by default. These bytes are therefore read in one benchmark only.
    if (i % 8 == 0) {
        t.ron +=
            fmt::format("        // {} {}: the caster's hands gather light as it casts.\n", kit, i);
    }
    t.ron += fmt::format("        \"{}\": (\n            icon: Some(\"{}\"),\n", name, icon);
    // JSON allows no comma after the last entry, so the separator goes before every entry but the
    // first. The RON entries simply end in a comma each.
    t.json += fmt::format("{}\"{}\": {{\"icon\": \"{}\"", first ? "" : ",\n", name, icon);
    if (i % 2 == 0) {
        t.ron += "            animation: Some(\"spell\"),\n";
        t.json += R"(, "animation": "spell")";
    }
    if (i % 3 != 2) {
        add_effect_list(t, "impact", model, i);
    }
    if (i % 6 == 1) {
        // The shift by 3 moves the attachment point without changing the remainder by 3. Entry 31
        // puts its impact on "chest" (31 % 5 = 1) and its casting effect on "hand right" (34 % 5 =
        // 4).
        add_effect_list(t, "casting", model, i + 3);
    }
    if (i % 9 == 4) {
        t.ron += fmt::format(
            "            missile: Some((model: "
            "\"war3.w3mod/abilities/weapons/bolt{}/bolt{}missile.mdx\", "
            "scale: 1.2, trail: Some((0.35, 1.0, 0.2)))),\n",
            i % 5, i % 5);
        // JSON has no Some and no tuples, so an optional value stands there bare and a colour
        // becomes an array of three numbers.
        t.json += fmt::format(
            R"(, "missile": {{"model": "war3.w3mod/abilities/weapons/bolt{}/bolt{}missile.mdx", )"
            R"("scale": 1.2, "trail": [0.35, 1.0, 0.2]}})",
            i % 5, i % 5);
    }
    if (i % 29 == 7) {
        t.ron +=
            "            channel: Some(Beam((texture: \"war3.w3mod/replaceabletextures/weather/"
            "drainlightning.dds\", width: 0.6, inward: true))),\n";
        // The variant Beam((...)) turns into an object whose single key is the variant's name.
        // This string doesn't pass through fmt::format, so its braces stand single, unlike those
        // of the missile above.
        t.json += R"(, "channel": {"Beam": {"texture": "war3.w3mod/replaceabletextures/weather/)"
                  R"(drainlightning.dds", "width": 0.6, "inward": true}})";
    }
    if (i % 27 == 3) {
        // These entries only have to read, since the benchmarks don't call check_spell_look. Entry
        // 30 carries both an animation and still, a pair which that check refuses.
        t.ron += "            nova: true,\n            still: true,\n";
        t.json += R"(, "nova": true, "still": true)";
    }
    t.ron += "        ),\n";
    t.json += "}";
}

// Works like add_spell: the icon comes first without condition, so later JSON fields can start
// with a comma, and `first` leaves out the separator before the section's first entry.
void add_aura(Texts& t, std::string_view kit, std::size_t i, bool first) {
    const std::string name = fmt::format("{}.aura_number_{}", kit, i);
    const std::string icon = fmt::format("wow/interface/icons/ability_{}_{:02}.blp", kit, i % 40);
    const std::string model =
        fmt::format("war3.w3mod/abilities/spells/{}/aura{}/aura{}target.mdx", kit, i % 11, i % 11);
    t.ron += fmt::format("        \"{}\": (\n            icon: Some(\"{}\"),\n", name, icon);
    t.json += fmt::format("{}\"{}\": {{\"icon\": \"{}\"", first ? "" : ",\n", name, icon);
    // Four of every nine values of i get a lasting effect; the others stay short.
    if (i % 9 < 4) {
        add_effect_list(t, "lasting", model, i);
    }
    if (i % 10 == 0) {
        t.ron += "            tint: Some((0.6, 0.8, 1.0)),\n";
        t.json += R"(, "tint": [0.6, 0.8, 1.0])";
    }
    if (i % 33 == 5) {
        t.ron += "            freeze: true,\n";
        t.json += R"(, "freeze": true)";
    }
    t.ron += "        ),\n";
    t.json += "}";
}

/// About `target` bytes of visuals text and the same content as JSON.
Texts make_texts(std::size_t target) {
    Texts t;
    t.ron =
        "// Visuals: how spells, auras and talents look. Cosmetic only.\nVisuals(\n    classes: "
        "{\n";
    t.json = "{\"classes\": {";
    // One class entry per kit, written before the loop below measures anything, so these bytes
    // count towards the target.
    for (std::size_t k = 0; k < std::size(kits); ++k) {
        t.ron += fmt::format(
            "        \"{0}\": (portrait: "
            "Some(\"war3.w3mod/replaceabletextures/commandbuttons/btnhero{0}.dds\"), "
            "icon: Some(\"wow/interface/icons/classicon_{0}.blp\"), scale: 1.1, "
            "trail: Some((color: (0.8, 0.85, 0.95)))),\n",
            kits[k]);
        t.json += fmt::format(
            "{1}\"{0}\": {{\"portrait\": "
            "\"war3.w3mod/replaceabletextures/commandbuttons/btnhero{0}.dds\", "
            "\"icon\": \"wow/interface/icons/classicon_{0}.blp\", \"scale\": 1.1, "
            "\"trail\": {{\"color\": [0.8, 0.85, 0.95]}}}}",
            kits[k], k == 0 ? "" : ", ");
    }
    t.ron +=
        "    },\n    callouts: {\"danger\": \"wow/file/137007.blp\", \"attack\": "
        "\"wow/file/137008.blp\"},\n";
    t.json +=
        "},\n\"callouts\": {\"danger\": \"wow/file/137007.blp\", \"attack\": "
        "\"wow/file/137008.blp\"}";

    // NOTE: spells, auras and talents in the built-in text's proportions (324 : 469 : 405).
    Texts spells{"    spells: {\n", ",\n\"spells\": {"};
    // The three sections grow in turn within one loop, so each is kept apart with its opening line
    // and joined only at the end.
    Texts auras{"    auras: {\n", ",\n\"auras\": {"};
    Texts talents{"    talents: {\n", ",\n\"talents\": {"};
    // Entries written so far to spells, auras and talents, used only to tell whether an entry is
    // the first of its section and needs no separator.
    std::size_t counts[3] = {0, 0, 0};
    for (std::size_t i = 0;
         t.ron.size() + spells.ron.size() + auras.ron.size() + talents.ron.size() < target; ++i) {
        const std::string_view kit = kits[i % std::size(kits)];
        // Every ten steps give three spells, four auras and three talents, close to the 27, 39 and
        // 34 percent of the proportions above.
        if (i % 10 < 3) {
            add_spell(spells, kit, i, counts[0]++ == 0);
        } else if (i % 10 < 7) {
            add_aura(auras, kit, i, counts[1]++ == 0);
        } else {
            const std::string name = fmt::format("{}.spec_{}.talent_{}", kit, i % 3, i);
            const std::string icon =
                fmt::format("wow/interface/icons/spell_talent_{:03}.blp", i % 300);
            talents.ron += fmt::format("        \"{}\": \"{}\",\n", name, icon);
            talents.json +=
                fmt::format("{}\"{}\": \"{}\"", counts[2]++ == 0 ? "" : ", ", name, icon);
        }
    }
    // The loop stops at the first entry that reaches the target, and the closing lines add 23
    // bytes more, so the text ends slightly over it. With a target already met by the openings,
    // the sections stay empty and both texts are still well formed.
    t.ron += spells.ron + "    },\n" + auras.ron + "    },\n" + talents.ron + "    },\n)\n";
    t.json += spells.json + "}" + auras.json + "}" + talents.json + "}}\n";
    return t;
}

// Built once, on the first call, and shared by both benchmarks. They call it before their timed
// loops, so building the texts is not part of the measured time.
const Texts& texts() {
    static const Texts t = make_texts(builtin_text_bytes);
    return t;
}

void read_visuals_text(benchmark::State& state) {
    const std::string& text = texts().ron;
    for (auto _ : state) {
        // The record is made and destroyed inside the loop body, so freeing it counts in the time
        // as well. The JSON benchmark does the same with its value.
        auto file = read_visuals_file(text);
        if (!file) {
            // Reports the failed read as the benchmark's error; the return then leaves before any
            // rate or counter is set.
            state.SkipWithError(fmt_content_error(file.error()).c_str());
            return;
        }
        benchmark::DoNotOptimize(file->spells.size());
    }
    // The rate is taken over this benchmark's own text. As the RON and JSON texts differ in
    // length, compare the times rather than the bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["ron_bytes"] = static_cast<double>(text.size());
    // One more read after the timed loop, only to report how many entries the text held.
    if (auto file = read_visuals_file(text)) {
        state.counters["spells"] = static_cast<double>(file->spells.size());
        state.counters["auras"] = static_cast<double>(file->auras.size());
        state.counters["talents"] = static_cast<double>(file->talents.size());
    }
}
BENCHMARK(read_visuals_text)->Unit(benchmark::kMillisecond);

void parse_same_content_as_json(benchmark::State& state) {
    const std::string& text = texts().json;
    for (auto _ : state) {
        // This builds nlohmann's general value tree, not typed records. Malformed text would throw
        // here, so the loop has no error branch.
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(parse_same_content_as_json)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornhall::content::visuals
