/*
 * Builds model and manifest records from a seeded generator, so that the same seed and the same
 * calls give the same data again. The helpers take the generator by reference and advance its
 * single state, which makes the order of draws part of the result: a field added in the middle
 * changes what follows it. random_model and random_manifest fill the fields without regard to each
 * other, so indices may point nowhere and ranges may run backward. synthetic_model instead keeps
 * its joints, weights and parents consistent and uses a fixed seed.
 */
#pragma once
// Random and synthetic model and manifest records for the asset loading tests and benchmarks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/wc3/format/manifest.hpp"
#include "client/wc3/format/model.hpp"

namespace vornhall::wc3::fixtures {

/// SplitMix64: a small deterministic generator.
// TODO: use engine/core once available
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // The state steps by an odd constant and wraps at 64 bits, so it visits all 2^64 values before
    // repeating. The shifts and multiplications only mix a copy, and every step of the mixing can
    // be undone, so different states give different results.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// Uniform in 0..bound-1 (bound > 0).
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    // True for draws below the percentage: 0 never holds, 100 always does, and 50 holds for 0 to
    // 49. One number is used up either way.
    bool chance(unsigned percent) { return below(100) < percent; }

    /// A small count, now and then a long one (to reach the long-length column).
    std::size_t count(std::size_t usual) {
        // About one call in fifty gives 255 to 314. Otherwise the result runs from 0 up to and
        // including the usual count, so empty lists are common.
        if (chance(2)) {
            return 255 + below(60);
        }
        return below(usual + 1);
    }
    /// Integers of every stored width, often clustered so that minimums are used.
    template <class U>
    U integer() {
        // Narrow types wrap in the cast: as a byte, 1000 to 1019 become 232 to 251, and 256 to 299
        // become 0 to 43. The last case covers the full width of the type.
        switch (below(4)) {
            case 0:
                return static_cast<U>(below(4));
            case 1:
                return static_cast<U>(1000 + below(20));
            case 2:
                return static_cast<U>(below(300));
            default:
                return static_cast<U>(next());
        }
    }
    float real() {
        if (chance(10)) {
            return 0.0F;
        }
        // The cast to a signed type has to come before the subtraction, or draws under 1000000
        // would wrap to huge numbers. The result stays within about 1003 either side of 0 and is
        // never NaN or infinite, so a copied value compares equal to itself.
        return static_cast<float>(static_cast<std::int64_t>(below(2000001)) - 1000000) / 997.0F;
    }
    std::string text() {
        // Pieces of one to five bytes, among them UTF-8 characters of two, three and four bytes.
        // Whole pieces are joined, so the text remains valid UTF-8 and its byte length differs
        // from its character count.
        static constexpr std::array<const char*, 6> pieces{
            "a", "Bone_", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x90\xBA", "/"};
        std::string out;
        // One text in a hundred has 260 pieces and thus at least 260 bytes, too many for a length
        // held in one byte. The others have up to five pieces, and may be empty.
        const std::size_t n = chance(1) ? 260 : below(6);
        for (std::size_t i = 0; i < n; ++i) {
            out += pieces[below(pieces.size())];
        }
        return out;
    }
    // The length is drawn before the elements. They are default-constructed first and then
    // replaced in order, so T needs a default constructor.
    template <class T, class Make>
    std::vector<T> list(std::size_t usual, Make make) {
        std::vector<T> out(count(usual));
        for (T& value : out) {
            value = make();
        }
        return out;
    }
    // When the value is left out, make is not called and draws nothing, so the choice also shifts
    // the numbers that later fields receive.
    template <class T, class Make>
    std::optional<T> maybe(Make make) {
        if (chance(50)) {
            return std::nullopt;
        }
        return make();
    }

private:
    std::uint64_t state_;
};

// Braced lists are evaluated from left to right, unlike function arguments, so x is drawn before y
// with any compiler. The other braced records here rely on this too.
inline Vec2 vec2(Random& r) { return {r.real(), r.real()}; }
inline Vec3 vec3(Random& r) { return {r.real(), r.real(), r.real()}; }
// Four independent numbers, not scaled to unit length, so this is not a usable rotation.
inline Quat quat(Random& r) { return {r.real(), r.real(), r.real(), r.real()}; }
inline Extent extent(Random& r) { return {r.real(), vec3(r), vec3(r)}; }

// Makes up to four keys, possibly none. Tangents are drawn for each key regardless of the
// interpolation, and the global sequence may be any 16-bit number, whether or not the model has
// that many.
template <class T, class Make>
Track<T> track(Random& r, Make value) {
    Track<T> t;
    t.interpolation = static_cast<Interpolation>(r.below(4));
    t.global_sequence = r.maybe<std::uint16_t>([&] { return r.integer<std::uint16_t>(); });
    std::uint32_t time = 0;
    t.keys.resize(r.below(5));
    for (Key<T>& key : t.keys) {
        // Times never decrease, but a step of 0 gives two keys the same time. Steps of at most 399
        // keep the last of four keys at or below 1596.
        time += static_cast<std::uint32_t>(r.below(400));
        key.time = time;
        key.value = value();
        key.tangents = r.maybe<std::array<T, 2>>([&] {
            return std::array<T, 2>{value(), value()};
        });
    }
    return t;
}
// T has to be named by the caller because it cannot be deduced from the function passed in.
template <class T, class Make>
std::optional<Track<T>> maybe_track(Random& r, Make value) {
    return r.maybe<Track<T>>([&] { return track<T>(r, value); });
}
inline std::optional<Track<float>> float_track(Random& r) {
    return maybe_track<float>(r, [&] { return r.real(); });
}
inline std::optional<Track<Vec3>> vec3_track(Random& r) {
    return maybe_track<Vec3>(r, [&] { return vec3(r); });
}
inline std::optional<Track<Quat>> quat_track(Random& r) {
    return maybe_track<Quat>(r, [&] { return quat(r); });
}
inline std::optional<Track<std::uint32_t>> u32_track(Random& r) {
    return maybe_track<std::uint32_t>(r, [&] { return r.integer<std::uint32_t>(); });
}
// The fixed value is drawn even when a track follows it, so both can be present.
inline AnimatedFloat animated(Random& r) { return {r.real(), float_track(r)}; }
// T and N come from the caller. The function runs once per element, in index order.
template <class T, std::size_t N, class Make>
std::array<T, N> array(Make make) {
    std::array<T, N> out{};
    for (T& value : out) {
        value = make();
    }
    return out;
}

/// A random model with every kind of record, each list short.
inline ModelAsset random_model(Random& r) {
    ModelAsset m;
    m.name = r.text();
    m.extent = extent(r);
    // Start and end are separate draws, so a sequence may end before it starts. The 3 is only the
    // usual limit; like other lists, this one sometimes exceeds 255 entries.
    m.sequences = r.list<Sequence>(3, [&] {
        return Sequence{r.text(),
                        r.integer<std::uint32_t>(),
                        r.integer<std::uint32_t>(),
                        r.chance(50),
                        r.real(),
                        r.real(),
                        extent(r)};
    });
    m.global_sequences = r.list<std::uint32_t>(3, [&] { return r.integer<std::uint32_t>(); });
    m.textures = r.list<Texture>(3, [&] {
        TextureSource source;
        // One case for each kind of texture source; a kind without a case here would not be
        // produced.
        switch (r.below(3)) {
            case 0:
                source = texture_source::Path{r.text()};
                break;
            case 1:
                source = texture_source::Replaceable{r.integer<std::uint32_t>()};
                break;
            default:
                source = texture_source::Other{r.text()};
                break;
        }
        return Texture{source, r.chance(50), r.chance(50)};
    });
    m.texture_animations = r.list<TextureAnimation>(2, [&] {
        return TextureAnimation{vec3_track(r), quat_track(r), vec3_track(r)};
    });
    m.materials = r.list<Material>(2, [&] {
        return Material{
            r.integer<std::uint32_t>(), r.integer<std::uint32_t>(), r.list<Layer>(2, [&] {
                return Layer{static_cast<FilterMode>(r.below(7)),
                             r.integer<std::uint32_t>(),
                             r.integer<std::uint16_t>(),
                             u32_track(r),
                             r.maybe<std::uint16_t>([&] { return r.integer<std::uint16_t>(); }),
                             r.integer<std::uint16_t>(),
                             animated(r)};
            })};
    });
    // The lengths of the vertex lists are drawn one by one, so a geoset may have two positions and
    // four normals. Indices may lie beyond the vertices or not make whole triangles, and the
    // weights need not add up to 255.
    m.geosets = r.list<Geoset>(2, [&] {
        Geoset g;
        g.material = r.integer<std::uint16_t>();
        g.positions = r.list<Vec3>(4, [&] { return vec3(r); });
        g.normals = r.list<Vec3>(4, [&] { return vec3(r); });
        g.uv_sets =
            r.list<std::vector<Vec2>>(2, [&] { return r.list<Vec2>(4, [&] { return vec2(r); }); });
        g.joints = r.list<std::array<std::uint16_t, 4>>(
            4, [&] { return array<std::uint16_t, 4>([&] { return r.integer<std::uint16_t>(); }); });
        g.weights = r.list<std::array<std::uint8_t, 4>>(
            4, [&] { return array<std::uint8_t, 4>([&] { return r.integer<std::uint8_t>(); }); });
        g.indices = r.list<std::uint16_t>(6, [&] { return r.integer<std::uint16_t>(); });
        g.extent = extent(r);
        g.sequence_extents = r.list<Extent>(2, [&] { return extent(r); });
        g.selection_group = r.integer<std::uint32_t>();
        g.animation = r.maybe<GeosetAnimation>([&] {
            return GeosetAnimation{r.real(), float_track(r), vec3(r), vec3_track(r), r.chance(50)};
        });
        g.vertex_shade = r.list<std::uint8_t>(4, [&] { return r.integer<std::uint8_t>(); });
        return g;
    });
    // The kind is cast from 0 to 8, so the bound has to follow the enum if it gains values. The
    // parent may name a node that is not in the list, or the node itself.
    m.nodes = r.list<Node>(3, [&] {
        return Node{r.text(),
                    static_cast<NodeKind>(r.below(9)),
                    r.maybe<std::uint16_t>([&] { return r.integer<std::uint16_t>(); }),
                    vec3(r),
                    r.integer<std::uint32_t>(),
                    vec3_track(r),
                    quat_track(r),
                    vec3_track(r)};
    });
    m.attachments = r.list<Attachment>(2, [&] {
        return Attachment{r.integer<std::uint16_t>(), r.text(), r.integer<std::uint32_t>(),
                          float_track(r)};
    });
    m.events = r.list<EventObject>(2, [&] {
        EventEffect effect;
        // A quarter of the events go to each effect, including the explicit one without effect.
        switch (r.below(4)) {
            case 0:
                effect = event_effect::Sound{r.text()};
                break;
            case 1:
                effect = Splat{r.integer<std::uint16_t>(),
                               static_cast<EmitterFilterMode>(r.below(5)),
                               r.real(),
                               r.real(),
                               r.real(),
                               r.real(),
                               r.integer<std::uint32_t>(),
                               r.integer<std::uint32_t>(),
                               array<std::uint32_t, 3>([&] { return r.integer<std::uint32_t>(); }),
                               array<std::uint32_t, 3>([&] { return r.integer<std::uint32_t>(); }),
                               array<std::uint8_t, 12>([&] { return r.integer<std::uint8_t>(); })};
                break;
            case 2:
                effect = event_effect::Spawn{r.text()};
                break;
            default:
                effect = event_effect::NoEffect{};
                break;
        }
        return EventObject{r.integer<std::uint16_t>(), r.text(),
                           r.list<std::uint32_t>(3, [&] { return r.integer<std::uint32_t>(); }),
                           r.maybe<std::uint16_t>([&] { return r.integer<std::uint16_t>(); }),
                           effect};
    });
    // With a usual count of 1, about half the models have no emitter. Fields are assigned in
    // separate statements, so moving one changes the numbers the later ones get.
    m.particle_emitters = r.list<ParticleEmitter>(1, [&] {
        ParticleEmitter p;
        p.node = r.integer<std::uint16_t>();
        p.speed = animated(r);
        p.variation = animated(r);
        p.latitude = animated(r);
        p.gravity = animated(r);
        p.lifespan = r.real();
        p.emission_rate = animated(r);
        p.width = animated(r);
        p.length = animated(r);
        p.visibility = float_track(r);
        p.filter_mode = static_cast<EmitterFilterMode>(r.below(5));
        p.rows = r.integer<std::uint32_t>();
        p.columns = r.integer<std::uint32_t>();
        p.head_or_tail = static_cast<HeadOrTail>(r.below(3));
        p.tail_length = r.real();
        p.time = r.real();
        p.segment_colors = array<float, 9>([&] { return r.real(); });
        p.segment_alphas = array<std::uint8_t, 3>([&] { return r.integer<std::uint8_t>(); });
        p.segment_scaling = vec3(r);
        p.head_frames = array<std::uint32_t, 3>([&] { return r.integer<std::uint32_t>(); });
        p.head_decay_frames = array<std::uint32_t, 3>([&] { return r.integer<std::uint32_t>(); });
        p.tail_frames = array<std::uint32_t, 3>([&] { return r.integer<std::uint32_t>(); });
        p.tail_decay_frames = array<std::uint32_t, 3>([&] { return r.integer<std::uint32_t>(); });
        p.texture = r.integer<std::uint16_t>();
        p.squirt = r.chance(50);
        p.priority_plane = r.integer<std::uint32_t>();
        p.replaceable_id = r.integer<std::uint32_t>();
        return p;
    });
    m.ribbon_emitters = r.list<RibbonEmitter>(1, [&] {
        return RibbonEmitter{r.integer<std::uint16_t>(),
                             animated(r),
                             animated(r),
                             animated(r),
                             vec3(r),
                             vec3_track(r),
                             r.real(),
                             r.integer<std::uint32_t>(),
                             u32_track(r),
                             r.integer<std::uint32_t>(),
                             r.integer<std::uint32_t>(),
                             r.integer<std::uint32_t>(),
                             r.integer<std::uint16_t>(),
                             r.real(),
                             float_track(r)};
    });
    m.cameras = r.list<Camera>(1, [&] {
        return Camera{r.text(),    vec3(r),  vec3_track(r), vec3(r), vec3_track(r),
                      animated(r), r.real(), r.real(),      r.real()};
    });
    return m;
}

/// A random manifest with every kind of entry.
inline ManifestAsset random_manifest(Random& r) {
    ManifestAsset m;
    m.name = r.text();
    // The count is drawn once, before the loop, and counts attempts. Short texts often repeat, and
    // a repeated key replaces the earlier entry, so the map can end up smaller.
    for (std::size_t i = r.count(4); i > 0; --i) {
        FileKind kind;
        switch (r.below(4)) {
            case 0:
                kind = file_kind::Model{};
                break;
            case 1:
                kind = file_kind::Texture{r.integer<std::uint32_t>(), r.integer<std::uint32_t>()};
                break;
            case 2:
                kind = file_kind::Other{};
                break;
            default:
                kind = file_kind::Sound{};
                break;
        }
        // The right side of an assignment is evaluated before the left, so the fields of the entry
        // are drawn first and its key last.
        m.files[r.text()] = ManifestFile{r.text(), kind, r.integer<std::uint64_t>()};
    }
    for (std::size_t i = r.count(3); i > 0; --i) {
        m.sounds[r.text()] = SoundRow{r.list<std::string>(3, [&] { return r.text(); }),
                                      r.real(),
                                      r.real(),
                                      r.real(),
                                      r.chance(50),
                                      r.real(),
                                      r.real()};
    }
    // Absent in half the cases. A label that is present can still be empty text, which is a
    // different value from no label.
    const auto label = [&] { return r.maybe<std::string>([&] { return r.text(); }); };
    for (std::size_t i = r.count(3); i > 0; --i) {
        m.spell_sounds[r.text()] = SpellSounds{label(), label(), label(), label()};
    }
    for (std::size_t i = r.count(3); i > 0; --i) {
        m.aura_sounds[r.text()] = r.text();
    }
    for (std::size_t i = r.count(3); i > 0; --i) {
        m.swing_sounds[r.text()] = SwingSounds{r.text(), label()};
    }
    return m;
}

/// A large, well-formed model: `geosets` meshes of `vertices` vertices each, with a skeleton
/// of 64 animated bones.
inline ModelAsset synthetic_model(std::size_t geosets, std::size_t vertices) {
    // The seed is fixed, so two calls with the same sizes give identical models and measurements
    // can be compared.
    Random r(7);
    ModelAsset m;
    m.name = "Synthetic";
    m.sequences = {Sequence{"Stand", 0, 3333, true, 0.0F, 0.0F, {}},
                   Sequence{"Walk", 3334, 4333, true, 270.0F, 0.0F, {}}};
    m.textures = {Texture{texture_source::Path{"Textures/Synthetic.blp"}, false, false},
                  Texture{texture_source::Replaceable{1}, false, false}};
    m.materials = {
        Material{0, 0, {Layer{FilterMode::None, 0, 0, std::nullopt, std::nullopt, 0, {1.0F, {}}}}}};
    for (std::size_t b = 0; b < 64; ++b) {
        Node node{
            "Bone_" + std::to_string(b), NodeKind::Bone, std::nullopt, vec3(r), 0, {}, {}, {}};
        // Each bone hangs from the one before it, which gives a single chain 64 deep with every
        // parent ahead of its child. Bone 0 has no parent.
        if (b > 0) {
            node.parent = static_cast<std::uint16_t>(b - 1);
        }
        Track<Quat> rotation{Interpolation::Hermite, std::nullopt, {}};
        // Keys fall at 0, 133 and so on up to 4256, which makes 33 for each bone and 2112 in all.
        // They span both sequences.
        for (std::uint32_t t = 0; t <= 4333; t += 133) {
            rotation.keys.push_back({t, quat(r), std::array<Quat, 2>{quat(r), quat(r)}});
        }
        node.rotation = rotation;
        m.nodes.push_back(std::move(node));
    }
    for (std::size_t g = 0; g < geosets; ++g) {
        Geoset geoset;
        for (std::size_t v = 0; v < vertices; ++v) {
            geoset.positions.push_back(vec3(r));
            geoset.normals.push_back(vec3(r));
            // Joints stay within the 64 bones. Two of the four slots are in use, and their
            // weights, 200 and 55, add up to 255; the unused slots have joint 0 and weight 0.
            geoset.joints.push_back({static_cast<std::uint16_t>(r.below(64)),
                                     static_cast<std::uint16_t>(r.below(64)), 0, 0});
            geoset.weights.push_back({200, 55, 0, 0});
            geoset.vertex_shade.push_back(255);
        }
        // The single set must exist before the loop fills it, one coordinate pair for each vertex.
        geoset.uv_sets.push_back({});
        for (std::size_t v = 0; v < vertices; ++v) {
            geoset.uv_sets[0].push_back(vec2(r));
        }
        // Each vertex starts a triangle with the next two: four vertices give 0 1 2 and 1 2 3.
        // Testing t + 2 instead of subtracting from the count keeps 0 or 1 vertices from wrapping
        // around, and they give no triangles. Indices have 16 bits, so they are exact for up to
        // 65536 vertices.
        for (std::size_t t = 0; t + 2 < vertices; ++t) {
            geoset.indices.push_back(static_cast<std::uint16_t>(t));
            geoset.indices.push_back(static_cast<std::uint16_t>(t + 1));
            geoset.indices.push_back(static_cast<std::uint16_t>(t + 2));
        }
        // One extent for each of the two sequences; the lists must grow together.
        geoset.sequence_extents = {Extent{}, Extent{}};
        m.geosets.push_back(std::move(geoset));
    }
    return m;
}

}  // namespace vornhall::wc3::fixtures
