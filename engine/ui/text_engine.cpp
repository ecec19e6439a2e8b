/*
 * Loads font faces, shapes text with HarfBuzz and draws glyph coverage with FreeType into one
 * growing CPU atlas. load_face hands out a FontId, which the other calls take; an unknown id gives
 * an empty or fallback result, not an error. shape yields glyph indices, and glyph turns such an
 * index into an atlas entry, drawing it on first use. The calls share one State with a single
 * shaping buffer, glyph cache and atlas, so they must not overlap.
 */
#include "engine/ui/text_engine.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "engine/core/log.hpp"

namespace vornhall::ui {

namespace {

constexpr int initial_atlas_size = 512;
constexpr int max_atlas_height = 4096;
/// Empty texels around each glyph so linear filtering never reads a neighbour.
constexpr int glyph_padding = 1;

// One font opened in both libraries. FreeType and HarfBuzz read straight from `bytes` without
// copying, so the bytes must live as long as the handles. The struct frees no handle itself;
// ~State does, so a Face can move into the vector without freeing anything twice.
struct Face {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    FT_Face ft = nullptr;
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;
    float units_per_em = 1000.0f;
};

struct GlyphKey {
    std::uint32_t face = 0;
    std::uint32_t glyph = 0;
    std::int32_t size = 0;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const noexcept {
        std::uint64_t h = (std::uint64_t{key.face} << 48) ^ (std::uint64_t{key.glyph} << 20) ^
                          static_cast<std::uint32_t>(key.size);
        return std::hash<std::uint64_t>{}(h * 0x9E3779B97F4A7C15ull);
    }
};

// Sizes are keyed in 1/64 pixel, the unit FreeType takes: 13.5 gives 864. Sizes that round to the
// same step, such as 16.0 and 16.004 (both 1024), share one atlas entry.
std::int32_t size_key(float size) { return static_cast<std::int32_t>(std::lround(size * 64.0f)); }

}  // namespace

struct TextEngine::State {
    FT_Library library = nullptr;
    std::vector<Face> faces;
    /// Bytes `load_face` refused, kept so that their address names them alone, with why.
    std::vector<std::pair<std::shared_ptr<const std::vector<std::uint8_t>>, std::string>> refused;
    hb_buffer_t* buffer = nullptr;
    std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash> glyphs;
    GlyphAtlasImage atlas;
    glm::ivec2 shelf{0};
    int shelf_height = 0;

    State() {
        // Without the library load_face can open no font, so shape gives no glyphs and metrics
        // falls back to values made from the size.
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            log::error("ui", "freetype could not start; no text will be drawn");
        }
        buffer = hb_buffer_create();
        reset_atlas(initial_atlas_size);
    }
    ~State() {
        // The faces go before the library that made them, and before the bytes they read, which
        // are released with the members after this body.
        for (Face& face : faces) {
            hb_font_destroy(face.hb_font);
            hb_face_destroy(face.hb_face);
            FT_Done_Face(face.ft);
        }
        hb_buffer_destroy(buffer);
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Texels start white with alpha 0 and drawing writes alpha only, so filtering at a glyph's
    // edge doesn't darken the colour. The revision keeps counting up over a reset, so a reader
    // that compares it still sees a change.
    void reset_atlas(int height) {
        atlas.width = initial_atlas_size;
        atlas.height = height;
        atlas.rgba.assign(static_cast<std::size_t>(atlas.width) * atlas.height * 4, 0);
        for (std::size_t i = 0; i < atlas.rgba.size(); i += 4) {
            atlas.rgba[i] = 255;
            atlas.rgba[i + 1] = 255;
            atlas.rgba[i + 2] = 255;
        }
        ++atlas.revision;
        shelf = glm::ivec2(0);
        shelf_height = 0;
    }

    /// Room for a `w`×`h` box (padding included), growing the atlas downwards when full; none
    /// for a box that would not fit even an empty atlas of the largest height.
    std::optional<glm::ivec2> allocate(int w, int h) {
        if (w > atlas.width || h > max_atlas_height) {
            return std::nullopt;
        }
        // Boxes fill a shelf from left to right. After a 10×20 and a 10×30 box the shelf is 30
        // high, and the next shelf starts 30 lower.
        if (shelf.x + w > atlas.width) {
            shelf = glm::ivec2(0, shelf.y + shelf_height);
            shelf_height = 0;
        }
        while (shelf.y + h > atlas.height) {
            // The cache must be emptied with the atlas, or its entries would point at texels since
            // reused; AtlasGlyph values handed out earlier have lost their texels too. The call
            // below goes one level deep at most, as `h` fits the largest height from an empty
            // shelf.
            if (atlas.height * 2 > max_atlas_height) {
                // NOTE: a full atlas starts again empty; glyphs are drawn again on demand.
                log::warn("ui", "the glyph atlas is full; it starts again empty");
                glyphs.clear();
                reset_atlas(initial_atlas_size);
                return allocate(w, h);
            }
            const std::size_t old_size = atlas.rgba.size();
            // The width stays the same and rows are stored one after another, so a greater height
            // only appends texels and earlier positions stay right.
            atlas.height *= 2;
            atlas.rgba.resize(static_cast<std::size_t>(atlas.width) * atlas.height * 4, 0);
            for (std::size_t i = old_size; i < atlas.rgba.size(); i += 4) {
                atlas.rgba[i] = 255;
                atlas.rgba[i + 1] = 255;
                atlas.rgba[i + 2] = 255;
            }
        }
        const glm::ivec2 at = shelf;
        shelf.x += w;
        shelf_height = std::max(shelf_height, h);
        return at;
    }
};

TextEngine::TextEngine() : state_(std::make_unique<State>()) {}
TextEngine::TextEngine(TextEngine&&) noexcept = default;
TextEngine& TextEngine::operator=(TextEngine&&) noexcept = default;
TextEngine::~TextEngine() = default;

std::expected<FontId, std::string> TextEngine::load_face(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    State& s = *state_;
    if (!bytes || bytes->empty()) {
        return std::unexpected(std::string("the font has no bytes"));
    }
    // Fonts are told apart by the address of their bytes, not by content: two equal copies load as
    // two faces. Keeping the shared pointer stops the address from being reused for another font.
    if (std::optional<FontId> known = find_face(bytes.get())) {
        return *known;
    }
    for (const auto& [kept, why] : s.refused) {
        if (kept.get() == bytes.get()) {
            return std::unexpected(why);
        }
    }
    // This isn't recorded in `refused`, since the bytes are not the cause.
    if (s.library == nullptr) {
        return std::unexpected(std::string("freetype is not running"));
    }
    Face face;
    face.bytes = std::move(bytes);
    const FT_Error error = FT_New_Memory_Face(
        s.library, face.bytes->data(), static_cast<FT_Long>(face.bytes->size()), 0, &face.ft);
    if (error != 0) {
        std::string why = fmt::format("freetype can't read the font (error {})", error);
        s.refused.emplace_back(std::move(face.bytes), why);
        return std::unexpected(std::move(why));
    }
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face.bytes->data()),
                                     static_cast<unsigned>(face.bytes->size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face.hb_face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    face.hb_font = hb_font_create(face.hb_face);
    face.units_per_em = static_cast<float>(std::max<unsigned>(hb_face_get_upem(face.hb_face), 1));
    // With the scale set to the units per em, HarfBuzz answers in font units and one hb_font
    // serves every size. shape turns them into pixels: at 1000 units per em, an advance of 600 at
    // size 16 is 9.6.
    hb_font_set_scale(face.hb_font, static_cast<int>(face.units_per_em),
                      static_cast<int>(face.units_per_em));
    s.faces.push_back(std::move(face));
    // Faces are never removed, so an index stays valid as long as the State lives.
    return FontId{static_cast<std::uint32_t>(s.faces.size() - 1)};
}

bool TextEngine::is_refused(const void* bytes) const {
    return std::ranges::any_of(state_->refused,
                               [bytes](const auto& kept) { return kept.first.get() == bytes; });
}

std::optional<FontId> TextEngine::find_face(const void* bytes) const {
    for (std::size_t i = 0; i < state_->faces.size(); ++i) {
        if (state_->faces[i].bytes.get() == bytes) {
            return FontId{static_cast<std::uint32_t>(i)};
        }
    }
    return std::nullopt;
}

void TextEngine::shape(FontId id, float size, std::string_view text,
                       std::vector<ShapedGlyph>& out) {
    State& s = *state_;
    // Cleared before the early return, so a caller that reuses `out` doesn't see the last run's
    // glyphs.
    out.clear();
    if (id.index >= s.faces.size() || text.empty()) {
        return;
    }
    const Face& face = s.faces[id.index];
    hb_buffer_reset(s.buffer);
    hb_buffer_add_utf8(s.buffer, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(s.buffer);
    // NOTE: lines are laid out left to right; right-to-left runs keep their logical order.
    hb_buffer_set_direction(s.buffer, HB_DIRECTION_LTR);
    hb_shape(face.hb_font, s.buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(s.buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(s.buffer, &count);
    const float to_px = size / face.units_per_em;
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph glyph;
        // After shaping, `codepoint` holds a glyph index, not a character. The y offset below
        // changes sign because HarfBuzz counts upwards and the UI downwards.
        glyph.glyph = infos[i].codepoint;
        glyph.cluster = infos[i].cluster;
        glyph.advance = static_cast<float>(positions[i].x_advance) * to_px;
        glyph.offset = glm::vec2(static_cast<float>(positions[i].x_offset) * to_px,
                                 -static_cast<float>(positions[i].y_offset) * to_px);
        out.push_back(glyph);
    }
}

LineMetrics TextEngine::metrics(FontId id, float size) {
    State& s = *state_;
    if (id.index >= s.faces.size()) {
        return LineMetrics{size * 0.8f, size * 0.2f, 0.0f, size * 0.1f, 1.0f};
    }
    const Face& face = s.faces[id.index];
    const float to_px = size / face.units_per_em;
    LineMetrics m;
    m.ascent = static_cast<float>(face.ft->ascender) * to_px;
    m.descent = -static_cast<float>(face.ft->descender) * to_px;
    // With 1000 units per em, ascender 800, descender -200 and height 1200, size 20 gives ascent
    // 16, descent 4 and gap 4. A font whose height is below the sum of the two gets no gap.
    m.line_gap = std::max(0.0f, static_cast<float>(face.ft->height) * to_px - m.ascent - m.descent);
    m.underline_position = -static_cast<float>(face.ft->underline_position) * to_px;
    m.underline_thickness =
        std::max(1.0f, static_cast<float>(face.ft->underline_thickness) * to_px);
    return m;
}

bool TextEngine::has_glyph(FontId id, char32_t character) const {
    if (id.index >= state_->faces.size()) {
        return false;
    }
    return FT_Get_Char_Index(state_->faces[id.index].ft, static_cast<FT_ULong>(character)) != 0;
}

AtlasGlyph TextEngine::glyph(FontId id, std::uint32_t glyph_index, float size) {
    State& s = *state_;
    const GlyphKey key{id.index, glyph_index, size_key(size)};
    if (auto found = s.glyphs.find(key); found != s.glyphs.end()) {
        return found->second;
    }
    // When there is nothing to draw, or drawing fails, this entry of size 0 is cached as well, so
    // it isn't tried again at each call.
    AtlasGlyph entry;
    if (id.index < s.faces.size()) {
        FT_Face ft = s.faces[id.index].ft;
        // At 72 dpi a point is one pixel. Drawing at the key's rounded size makes the bitmap right
        // for every size that shares the key.
        if (FT_Set_Char_Size(ft, 0, key.size, 72, 72) == 0 &&
            FT_Load_Glyph(ft, glyph_index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            const FT_Bitmap& bitmap = ft->glyph->bitmap;
            const int w = static_cast<int>(bitmap.width);
            const int h = static_cast<int>(bitmap.rows);
            if (w > 0 && h > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // allocate may empty the glyph cache and move the atlas storage, so the entry is
                // inserted and `dst` worked out after it. An 8×10 glyph takes a 10×12 box and sits
                // one texel in from its corner.
                if (std::optional<glm::ivec2> at =
                        s.allocate(w + 2 * glyph_padding, h + 2 * glyph_padding)) {
                    entry.position = *at + glyph_padding;
                    entry.size = glm::ivec2(w, h);
                    entry.bearing = glm::vec2(static_cast<float>(ft->glyph->bitmap_left),
                                              -static_cast<float>(ft->glyph->bitmap_top));
                    for (int row = 0; row < h; ++row) {
                        const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
                        std::uint8_t* dst =
                            s.atlas.rgba.data() +
                            ((static_cast<std::size_t>(entry.position.y + row) * s.atlas.width) +
                             entry.position.x) *
                                4;
                        for (int x = 0; x < w; ++x) {
                            dst[x * 4 + 3] = src[x];
                        }
                    }
                    ++s.atlas.revision;
                }
            }
        }
    }
    s.glyphs.emplace(key, entry);
    return entry;
}

const GlyphAtlasImage& TextEngine::atlas() const { return state_->atlas; }

// Counts cached entries, those of size 0 included, and falls back to 0 when a full atlas is
// emptied.
std::size_t TextEngine::atlas_glyph_count() const { return state_->glyphs.size(); }

}  // namespace vornhall::ui
