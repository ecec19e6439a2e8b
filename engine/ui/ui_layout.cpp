/*
 * Turns the hierarchy of UI entities into laid-out boxes. When an input of the layout has changed,
 * compute_layout rebuilds the whole LayoutTree through TreeBuilder, lays it out root by root, then
 * writes sizes, positions, scroll offsets and broken text lines back onto the entities. A node's
 * tree id doubles as its index into entities, text_slot, parent_of and node_factor, so these
 * arrays must grow in step with the tree. Texts are shaped while the tree is built, and both
 * measuring and the final line breaking read that shaped result. Results are in physical pixels;
 * each root's factor relates them to logical ones.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ui/text_internal.hpp"
#include "engine/ui/ui_internal.hpp"

namespace vornhall::ui {

Rect Rect::intersect(const Rect& other) const noexcept {
    Rect out{glm::max(min, other.min), glm::min(max, other.max)};
    // Rectangles that don't overlap would give a max below min; raising it makes the result empty
    // instead of negative. On x, 0..10 with 20..30 gives min 20 and max 10, which becomes 20..20.
    out.max = glm::max(out.max, out.min);
    return out;
}

// Finds the local point whose transform is `point`, by Cramer's rule on the two axes. With axes
// (2, 0) and (0, 4), translation (10, 10) and point (14, 18), det is 8, d is (4, 8) and the answer
// is (2, 2). A transform that flattens the plane, such as a scale of zero, has no inverse and
// gives nullopt before the division.
std::optional<glm::vec2> UiGlobalTransform::inverse(glm::vec2 point) const noexcept {
    const float det = x_axis.x * y_axis.y - y_axis.x * x_axis.y;
    if (std::abs(det) < 1e-12f) {
        return std::nullopt;
    }
    const glm::vec2 d = point - translation;
    return glm::vec2((d.x * y_axis.y - y_axis.x * d.y) / det,
                     (x_axis.x * d.y - d.x * x_axis.y) / det);
}

namespace detail {

namespace {

// Size in unscaled pixels; measure_for applies the factor. An explicit natural_size wins over the
// stored image's dimensions, and an image that isn't in the store counts as zero. A rect then
// replaces that size outright, so it also works before the pixels arrive, and it takes precedence
// over an atlas cell. A 256x128 image with 4 columns and 2 rows gives 64x64.
glm::vec2 image_natural_size(const ImageNode& image, const render::RenderWorld* world) {
    glm::vec2 size(0.0f);
    if (image.natural_size) {
        size = *image.natural_size;
    } else if (world != nullptr) {
        if (const render::Image* pixels = world->images.get(image.image)) {
            size = glm::vec2(static_cast<float>(pixels->width), static_cast<float>(pixels->height));
        }
    }
    if (image.rect) {
        size = image.rect->size();
    } else if (image.atlas_cell && image.atlas_cell->columns > 0 && image.atlas_cell->rows > 0) {
        size /= glm::vec2(static_cast<float>(image.atlas_cell->columns),
                          static_cast<float>(image.atlas_cell->rows));
    }
    return size;
}

}  // namespace

void update_ui_surface(OptRes<platform::PrimaryWindow> primary, ResMut<UiSurface> surface) {
    // Without a window the surface keeps its last value.
    if (!primary || !primary.get().window) {
        return;
    }
    const platform::Window& window = *primary.get().window;
    const glm::ivec2 size = window.physical_size();
    // A changed surface makes compute_layout run in full, so an equal size and scale must not be
    // written as a change.
    surface.set_if_neq(UiSurface{glm::vec2(static_cast<float>(size.x), static_cast<float>(size.y)),
                                 window.scale_factor()});
}

// Looks for bytes in three places: the font the text names, the store's default for its weight,
// then the embedded font. A named font that isn't in the store therefore shows in the default face
// rather than failing. An empty FontId comes back only when the embedded face can't be loaded
// either.
FontId resolve_font(TextEngine& engine, const TextFont& font,
                    const asset::Assets<asset::FontBytes>* fonts) {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    if (fonts != nullptr && !font.font.id().is_null()) {
        if (const asset::FontBytes* found = fonts->get(font.font)) {
            bytes = found->bytes;
        }
    }
    if (!bytes) {
        const asset::AssetId<asset::FontBytes> id =
            font.weight == FontWeight::Bold ? default_bold_font_id : default_font_id;
        if (fonts != nullptr) {
            if (const asset::FontBytes* found = fonts->get(id)) {
                bytes = found->bytes;
            }
        }
    }
    if (!bytes) {
        bytes = embedded_font(font.weight);
    }
    // NOTE: texts are laid out again and again; a font that can't be read is said once.
    const bool is_known_bad = engine.is_refused(bytes.get());
    std::expected<FontId, std::string> loaded = engine.load_face(bytes);
    if (loaded) {
        return *loaded;
    }
    // The refusal was looked up before load_face ran, so the first failure still counts as new
    // here and gets its message.
    if (!is_known_bad) {
        log::warn("ui", "couldn't use a font ({}); using the default font", loaded.error());
    }
    // This goes straight to the embedded bytes, since the ones just refused may have been the
    // store's default font.
    std::expected<FontId, std::string> fallback = engine.load_face(embedded_font(font.weight));
    return fallback ? *fallback : FontId{};
}

// Only direct children are read, so a span below another span is not collected. A span without a
// TextFont takes the node's font, but underlining isn't inherited. The entries hold views into the
// Text and TextSpan components and are valid only while those strings stay unmodified.
void collect_sections(Entity node, const Children* children, const TextQuery& texts,
                      std::vector<SectionSource>& out) {
    out.clear();
    TextFont base;
    if (auto own = texts.get(node)) {
        auto [text, span, font, layout, underline] = *own;
        if (font != nullptr) {
            base = *font;
        }
        out.push_back(SectionSource{node, text != nullptr ? std::string_view(text->value) : "",
                                    base, underline});
    }
    if (children == nullptr) {
        return;
    }
    for (Entity child : *children) {
        if (auto found = texts.get(child)) {
            auto [text, span, font, layout, underline] = *found;
            // A child that isn't a span, such as a nested node, adds nothing to the text.
            if (span == nullptr) {
                continue;
            }
            out.push_back(
                SectionSource{child, span->value, font != nullptr ? *font : base, underline});
        }
    }
}

namespace {

/// The bytes of the two default fonts in the store, to notice when either is replaced.
std::vector<const void*> default_font_bytes(const asset::Assets<asset::FontBytes>* font_store) {
    // Slot 0 is the regular font and slot 1 the bold one, null when the store lacks it. The
    // pointers are only compared, never read through.
    std::vector<const void*> bytes(2, nullptr);
    if (font_store != nullptr) {
        if (const asset::FontBytes* regular = font_store->get(default_font_id)) {
            bytes[0] = regular->bytes.get();
        }
        if (const asset::FontBytes* bold = font_store->get(default_bold_font_id)) {
            bytes[1] = bold->bytes.get();
        }
    }
    return bytes;
}

/// Fills the layout tree from the UI entities, root by root, with each node's way of measuring
/// its content (its text, a text field's line, an image's natural size).
class TreeBuilder {
public:
    // The builder keeps references, so everything passed in must outlive it. Clearing the scratch
    // here, while parent_of and node_factor start out empty, makes index 0 mean the same node in
    // all of them; use a new builder for each rebuild.
    TreeBuilder(LayoutScratch& scratch, TextEngine& engine, const UiNodeQuery& nodes,
                const TextQuery& texts, const Query<const ImageNode&>& images,
                const Query<const TextInput&, const TextFont&>& fields,
                Query<ScrollPosition&>& scroll_positions,
                const asset::Assets<asset::FontBytes>* font_store,
                const render::RenderWorld* pixels)
        : scratch_(scratch),
          engine_(engine),
          nodes_(nodes),
          texts_(texts),
          images_(images),
          fields_(fields),
          scroll_positions_(scroll_positions),
          font_store_(font_store),
          pixels_(pixels) {
        scratch.tree.clear();
        scratch.entities.clear();
        scratch.shaped.clear();
        scratch.text_slot.clear();
    }

    /// Adds `root` and everything below it, laid out at `factor` physical pixels a logical one.
    std::uint32_t add_root(Entity root, float factor) {
        factor_ = factor;
        // The lookup is dereferenced unchecked: `root` must match the node query, as the entities
        // compute_layout passes do.
        auto [entity, node, children, parent] = *nodes_.get(root);
        const std::uint32_t root_id = add_node(entity, node, children, UINT32_MAX);
        // NOTE: an explicit stack keeps deep trees off the call stack.
        pending_.emplace_back(root, root_id);
        while (!pending_.empty()) {
            auto [at, id] = pending_.back();
            pending_.pop_back();
            auto [e, n, kids, p] = *nodes_.get(at);
            if (kids == nullptr) {
                continue;
            }
            for (Entity child : *kids) {
                // A child without a Node, such as a text span, gets no box, and nothing below it
                // is visited.
                if (auto found = nodes_.get(child)) {
                    auto [ce, cn, cc, cp] = *found;
                    const std::uint32_t child_id = add_node(ce, cn, cc, id);
                    // Children are linked in hierarchy order even though the stack visits their
                    // subtrees last to first. With children A and B numbered 1 and 2, B's own
                    // children get the next ids, before A's, yet A stays the first sibling.
                    scratch_.tree.add_child(id, child_id);
                    pending_.emplace_back(child, child_id);
                }
            }
        }
        return root_id;
    }

    // NOTE: indexed by tree id, which is also the index in `scratch.entities`; parents come
    // before their children.
    std::vector<std::uint32_t> parent_of;
    std::vector<float> node_factor;

private:
    std::uint32_t add_node(Entity entity, const Node& node, const Children* children,
                           std::uint32_t parent) {
        std::uint32_t text_slot = no_text;
        MeasureFunc measure = measure_for(entity, children, text_slot);
        const std::uint32_t id = scratch_.tree.add(node, std::move(measure));
        scratch_.entities.push_back(entity);
        parent_of.push_back(parent);
        scratch_.text_slot.push_back(text_slot);
        node_factor.push_back(factor_);
        // The offset goes in as stored, in logical pixels; the layout's answer in result.scroll is
        // physical and is converted back by clamp_scroll_position.
        if (auto offset = scroll_positions_.get(entity)) {
            scratch_.tree.set_scroll(id, offset->get().offset);
        }
        return id;
    }

    /// How `entity` measures its content; a text is shaped once here, into `text_slot`.
    MeasureFunc measure_for(Entity entity, const Children* children, std::uint32_t& text_slot) {
        // The kinds are tried in order: a Text wins over a text field, which wins over an image.
        // The query can match an entity that has only a font or a span, hence the extra test for a
        // Text.
        if (auto text = texts_.get(entity); text && std::get<0>(*text) != nullptr) {
            collect_sections(entity, children, texts_, sources_);
            sections_.clear();
            for (const SectionSource& source : sources_) {
                sections_.push_back(
                    TextSection{source.text, resolve_font(engine_, source.font, font_store_),
                                source.font.font_size * factor_, source.is_underlined});
            }
            const std::uint32_t slot = static_cast<std::uint32_t>(scratch_.shaped.size());
            scratch_.shaped.push_back(shape_text(engine_, sections_));
            text_slot = slot;
            const TextLayout layout =
                std::get<3>(*text) != nullptr ? *std::get<3>(*text) : TextLayout{};
            // The slot is captured as an index because `shaped` may reallocate as later texts are
            // added, which would leave a reference to the element dangling.
            return [&scratch = scratch_, slot, layout](MaybeSize known, MaybeSize available) {
                std::optional<float> width = known.width ? known.width : available.width;
                // An available width of zero asks how narrow the text can get. Text that wraps at
                // words answers with its widest word, while a known width is obeyed even at zero.
                // With neither width given, the text is measured without a limit.
                if (!known.width && width && *width <= 0.0f &&
                    layout.linebreak == LineBreak::WordBoundary) {
                    width = longest_word(scratch.shaped[slot]);
                }
                return measure_text_block(scratch.shaped[slot], width, layout);
            };
        }
        if (auto field = fields_.get(entity)) {
            const FontId face = resolve_font(engine_, std::get<1>(*field), font_store_);
            const LineMetrics line =
                engine_.metrics(face, std::get<1>(*field).font_size * factor_);
            // A field reports the height of one line and no width, so its text never widens the
            // box. An ascent of 14.2 and a descent of 3.9 round up to 19.
            const float height = std::ceil(line.ascent + line.descent);
            return [height](MaybeSize, MaybeSize) { return glm::vec2(0.0f, height); };
        }
        if (auto image = images_.get(entity)) {
            const glm::vec2 natural = image_natural_size(*image, pixels_) * factor_;
            // One known side gives the other by the aspect ratio: a natural 200x100 at a known
            // width of 50 measures 50x25. When both are known the width decides. The tests against
            // zero keep an image without a size from dividing by zero.
            return [natural](MaybeSize known, MaybeSize) {
                if (known.width && natural.x > 0.0f) {
                    return glm::vec2(*known.width, *known.width * natural.y / natural.x);
                }
                if (known.height && natural.y > 0.0f) {
                    return glm::vec2(*known.height * natural.x / natural.y, *known.height);
                }
                return natural;
            };
        }
        // A node without content of its own gets an empty measure function.
        return {};
    }

    LayoutScratch& scratch_;
    TextEngine& engine_;
    const UiNodeQuery& nodes_;
    const TextQuery& texts_;
    const Query<const ImageNode&>& images_;
    const Query<const TextInput&, const TextFont&>& fields_;
    Query<ScrollPosition&>& scroll_positions_;
    const asset::Assets<asset::FontBytes>* font_store_;
    const render::RenderWorld* pixels_;
    float factor_ = 1.0f;
    std::vector<std::pair<Entity, std::uint32_t>> pending_;
    std::vector<SectionSource> sources_;
    std::vector<TextSection> sections_;
};

void store_computed_node(const LayoutResult& result, glm::vec2 top_left, float inverse,
                         ecs::Mut<ComputedNode>& node) {
    // Starting from the current value keeps any field that isn't assigned below.
    ComputedNode next = node.get();
    next.size = result.size;
    next.content_size = result.content_size;
    // The stored position is the box's centre: a top left of (10, 20) and a size of (100, 40) give
    // (60, 40).
    next.position = top_left + result.size * 0.5f;
    next.border = result.border;
    next.padding = result.padding;
    next.scrollbar_size = result.scrollbar_size;
    next.scroll = result.scroll;
    next.inverse_scale_factor = inverse;
    // update_stack watches for changed ComputedNodes, so boxes that came out the same must not be
    // marked.
    node.set_if_neq(next);
}

/// Pulls a scroll offset back to what the layout allowed on the axes that scroll.
void clamp_scroll_position(const LayoutResult& result, float inverse, const Node& style,
                           ecs::Mut<ScrollPosition>& offset) {
    const glm::vec2 clamped = result.scroll * inverse;
    const glm::vec2 wanted = offset.get().offset;
    ScrollPosition next{wanted};
    // An axis that doesn't scroll keeps the offset it was given, even if the layout ignored it.
    if (style.overflow.x == OverflowAxis::Scroll) {
        next.offset.x = clamped.x;
    }
    if (style.overflow.y == OverflowAxis::Scroll) {
        next.offset.y = clamped.y;
    }
    // Scaling to physical pixels and back can shift the value slightly; the tolerance keeps that
    // rounding from being written as a scroll.
    if (std::abs(next.offset.x - wanted.x) > 1e-3f || std::abs(next.offset.y - wanted.y) > 1e-3f) {
        offset.set_if_neq(next);
    }
}

/// Breaks a shaped text into lines at its laid-out content width.
void store_text_layout(const LayoutResult& result, const ShapedText& shaped, Entity entity,
                       const Children* children, const TextQuery& texts,
                       std::vector<SectionSource>& sources, ecs::Mut<TextLayoutInfo>& info) {
    // What is left for text inside the box: 200 wide with borders of 1 and padding of 8 on both
    // sides leaves 182.
    const glm::vec2 content =
        result.size - result.border.sum() - result.padding.sum() - result.scrollbar_size;
    const TextLayout layout = std::get<3>(*texts.get(entity)) != nullptr
                                  ? *std::get<3>(*texts.get(entity))
                                  : TextLayout{};
    TextLayoutInfo laid = break_lines(shaped, content.x, layout);
    // Collected in the same order as when the text was shaped, so entry i of `sections` is the
    // entity that supplied section i.
    collect_sections(entity, children, texts, sources);
    for (const SectionSource& source : sources) {
        laid.sections.push_back(source.entity);
    }
    info.set_if_neq(std::move(laid));
}

}  // namespace

void compute_layout(
    UiNodeQuery nodes, Query<Entity, Changed<Node>> changed_nodes,
    Query<Entity, Changed<Children>, With<Node>> changed_children,
    RemovedComponents<Children> childless, Query<Entity, Changed<Parent>, With<Node>> moved_nodes,
    Query<Entity, Or<Changed<Text>, Changed<TextSpan>, Changed<TextFont>, Changed<TextLayout>,
                     Changed<Underline>>>
        changed_text,
    Query<Entity, Changed<ScrollPosition>> scrolled,
    Query<Entity, Changed<ImageNode>> changed_images,
    Query<Entity, Changed<UiTargetImage>> retargeted, Query<const UiTargetImage&> targets,
    RemovedComponents<Node> removed, Res<UiSurface> surface, Res<UiScale> scale,
    ResMut<UiText> text_resource, TextQuery texts, Query<const ImageNode&> images,
    Query<const TextInput&, const TextFont&> fields, OptRes<render::RenderWorld> render_world,
    OptRes<asset::Assets<asset::FontBytes>> fonts, Query<ComputedNode&> computed,
    Query<ScrollPosition&> scroll_positions, Query<TextLayoutInfo&> text_infos,
    ResMut<UiLayoutStats> stats, Local<LayoutScratch> scratch_param) {
    LayoutScratch& scratch = *scratch_param;
    const asset::Assets<asset::FontBytes>* font_store = fonts ? &fonts.get() : nullptr;
    // NOTE: replacing the default font's bytes lays every text out again.
    std::vector<const void*> default_fonts = default_font_bytes(font_store);
    // There is no partial layout: one hit here rebuilds everything. `childless` and `removed` are
    // needed because a removed component no longer shows up in a Changed query. On the first run
    // the stored font list is empty while the new one has two entries, so they differ even if both
    // are null.
    const bool is_dirty =
        default_fonts != scratch.default_fonts || !changed_nodes.is_empty() ||
        !changed_children.is_empty() || !childless.is_empty() || !moved_nodes.is_empty() ||
        !changed_text.is_empty() || !scrolled.is_empty() || !changed_images.is_empty() ||
        !removed.is_empty() || !retargeted.is_empty() || surface.is_changed() ||
        scale.is_changed();
    if (!is_dirty) {
        return;
    }
    scratch.default_fonts = std::move(default_fonts);
    ++stats->runs;

    // Build the tree, root by root.
    // NOTE: a root drawn into an image lays out at that image's scale.
    const float window_factor = scale.get().value * surface.get().scale_factor;
    // Shaping needs a mutable engine, but using it must not mark UiText as changed.
    TreeBuilder builder(scratch, text_resource.bypass_change_detection().engine, nodes, texts,
                        images, fields, scroll_positions, font_store,
                        render_world ? &render_world.get() : nullptr);
    std::vector<Entity> root_entities;
    for (auto [entity, node, children, parent] : nodes) {
        // A node whose parent isn't a UI node starts a tree of its own.
        if (parent == nullptr || !nodes.contains(parent->entity)) {
            root_entities.push_back(entity);
        }
    }
    std::vector<std::pair<std::uint32_t, glm::vec2>> roots;
    for (Entity root : root_entities) {
        // Only a root's target is consulted. A UI scale of 1.5 and a target scale of 2 give 3
        // physical pixels per logical one, whatever the window's scale is.
        auto target = targets.get(root);
        const float factor = target ? scale.get().value * target->scale_factor : window_factor;
        roots.emplace_back(builder.add_root(root, factor),
                           target ? target->size : surface.get().size);
    }

    // Lay out the roots; every root is laid out over the whole surface.
    LayoutTree& tree = scratch.tree;
    for (const auto& [root_id, room] : roots) {
        tree.compute(root_id, room, builder.node_factor[root_id]);
    }

    // Store the results on the entities, with positions from the window's top left.
    std::vector<glm::vec2> top_left(tree.size(), glm::vec2(0.0f));
    std::vector<SectionSource> sources;
    for (std::uint32_t i = 0; i < scratch.entities.size(); ++i) {
        const LayoutResult& result = tree.result(i);
        // A factor of zero would make the inverse infinite, so 1 is stored instead.
        const float inverse = builder.node_factor[i] > 0.0f ? 1.0f / builder.node_factor[i] : 1.0f;
        const std::uint32_t parent = builder.parent_of[i];
        // Locations are relative to the parent. Since parents have lower ids, theirs is already
        // final in this single pass: a parent at (100, 50) and a location of (8, 8) give (108,
        // 58).
        top_left[i] = (parent == UINT32_MAX ? glm::vec2(0.0f) : top_left[parent]) + result.location;
        const Entity entity = scratch.entities[i];
        if (auto node = computed.get(entity)) {
            store_computed_node(result, top_left[i], inverse, *node);
        }
        if (auto offset = scroll_positions.get(entity)) {
            clamp_scroll_position(result, inverse, std::get<1>(*nodes.get(entity)), *offset);
        }
        // Lines are broken only now, because the final content width is known only after the
        // layout.
        if (const std::uint32_t slot = scratch.text_slot[i]; slot != no_text) {
            if (auto info = text_infos.get(entity)) {
                store_text_layout(result, scratch.shaped[slot], entity,
                                  std::get<2>(*nodes.get(entity)), texts, sources, *info);
            }
        }
    }
    stats->last_node_count = static_cast<std::uint32_t>(tree.size());
}

}  // namespace detail
}  // namespace vornhall::ui
