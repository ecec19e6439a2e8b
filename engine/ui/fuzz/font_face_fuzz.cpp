// Loads arbitrary bytes as a font face, as a streamed interface font arrives, and when they load
// shapes a short text with it, measures it and draws its glyphs into the atlas: none may crash,
// and every shaped glyph's cluster must lie inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/ui/text_engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::ui;
    // NOTE: starting the font engine costs far more than most inputs; one engine serves a few
    // dozen inputs (it keeps every face it loaded) before a fresh one takes over.
    static std::unique_ptr<TextEngine> kept;
    static int faces = 0;
    if (!kept || faces == 32) {
        kept = std::make_unique<TextEngine>();
        faces = 0;
    }
    TextEngine& engine = *kept;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    const auto face = engine.load_face(bytes);
    ++faces;
    if (!face) {
        return 0;
    }
    constexpr std::string_view text = "Vornhall ffi \xc3\xa9t\xc3\xa9 \xe2\x80\x94 12:05";
    std::vector<ShapedGlyph> glyphs;
    engine.shape(*face, 16.0f, text, glyphs);
    for (const ShapedGlyph& glyph : glyphs) {
        if (glyph.cluster >= text.size()) {
            std::abort();
        }
    }
    (void)engine.metrics(*face, 16.0f);
    (void)engine.has_glyph(*face, U'A');
    // NOTE: a hostile font may declare huge glyphs; a few draws cover the rasteriser.
    for (std::size_t i = 0; i < glyphs.size() && i < 8; ++i) {
        (void)engine.glyph(*face, glyphs[i].glyph, 16.0f);
    }
    return 0;
}
