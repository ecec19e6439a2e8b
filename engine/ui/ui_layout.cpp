#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ui/ui_internal.hpp"

namespace vornhall::ui {

Rect Rect::intersect(const Rect& other) const noexcept {
    Rect out{glm::max(min, other.min), glm::min(max, other.max)};
    out.max = glm::max(out.max, out.min);
    return out;
}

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
    if (!primary || !primary.get().window) {
        return;
    }
    const platform::Window& window = *primary.get().window;
    const glm::ivec2 size = window.physical_size();
    surface.set_if_neq(UiSurface{glm::vec2(static_cast<float>(size.x), static_cast<float>(size.y)),
                                 window.scale_factor()});
}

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
    std::expected<FontId, std::string> loaded = engine.load_face(bytes);
    if (loaded) {
        return *loaded;
    }
    log::warn("ui", "couldn't use a font ({}); using the default font", loaded.error());
    std::expected<FontId, std::string> fallback = engine.load_face(embedded_font(font.weight));
    return fallback ? *fallback : FontId{};
}

void collect_sections(Entity node, const Children* children,
                      const Query<const Text*, const TextSpan*, const TextFont*, const TextLayout*,
                                  Has<Underline>>& texts,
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
            if (span == nullptr) {
                continue;
            }
            out.push_back(
                SectionSource{child, span->value, font != nullptr ? *font : base, underline});
        }
    }
}

void compute_layout(
    Query<Entity, const Node&, const Children*, const Parent*> nodes,
    Query<Entity, Changed<Node>> changed_nodes,
    Query<Entity, Changed<Children>, With<Node>> changed_children,
    RemovedComponents<Children> childless, Query<Entity, Changed<Parent>, With<Node>> moved_nodes,
    Query<Entity, Or<Changed<Text>, Changed<TextSpan>, Changed<TextFont>, Changed<TextLayout>,
                     Changed<Underline>>>
        changed_text,
    Query<Entity, Changed<ScrollPosition>> scrolled,
    Query<Entity, Changed<ImageNode>> changed_images,
    Query<Entity, Changed<UiTargetImage>> retargeted, Query<const UiTargetImage&> targets,
    RemovedComponents<Node> removed, Res<UiSurface> surface, Res<UiScale> scale,
    ResMut<UiText> text_resource,
    Query<const Text*, const TextSpan*, const TextFont*, const TextLayout*, Has<Underline>> texts,
    Query<const ImageNode&> images, Query<const TextInput&, const TextFont&> fields,
    OptRes<render::RenderWorld> render_world, OptRes<asset::Assets<asset::FontBytes>> fonts,
    Query<ComputedNode&> computed, Query<ScrollPosition&> scroll_positions,
    Query<TextLayoutInfo&> text_infos, ResMut<UiLayoutStats> stats,
    Local<LayoutScratch> scratch_param) {
    LayoutScratch& scratch = *scratch_param;
    const asset::Assets<asset::FontBytes>* font_store = fonts ? &fonts.get() : nullptr;
    // NOTE: replacing the default font's bytes lays every text out again.
    std::vector<const void*> default_fonts(2, nullptr);
    if (font_store != nullptr) {
        if (const asset::FontBytes* regular = font_store->get(default_font_id)) {
            default_fonts[0] = regular->bytes.get();
        }
        if (const asset::FontBytes* bold = font_store->get(default_bold_font_id)) {
            default_fonts[1] = bold->bytes.get();
        }
    }
    const bool fonts_changed = default_fonts != scratch.default_fonts;
    const bool is_dirty =
        fonts_changed || !changed_nodes.is_empty() || !changed_children.is_empty() ||
        !childless.is_empty() || !moved_nodes.is_empty() || !changed_text.is_empty() ||
        !scrolled.is_empty() || !changed_images.is_empty() || !removed.is_empty() ||
        !retargeted.is_empty() || surface.is_changed() || scale.is_changed();
    if (!is_dirty) {
        return;
    }
    scratch.default_fonts = default_fonts;
    TextEngine& engine = text_resource.bypass_change_detection().engine;
    ++stats->runs;

    const float window_factor = scale.get().value * surface.get().scale_factor;
    // NOTE: a root drawn into an image lays out at that image's scale; `factor` is the one of
    // the root being added.
    float factor = window_factor;
    LayoutTree& tree = scratch.tree;
    tree.clear();
    scratch.entities.clear();
    scratch.shaped.clear();
    scratch.text_slot.clear();
    std::vector<Entity> roots;
    for (auto [entity, node, children, parent] : nodes) {
        if (parent == nullptr || !nodes.contains(parent->entity)) {
            roots.push_back(entity);
        }
    }
    std::vector<SectionSource> sources;
    std::vector<TextSection> sections;
    const render::RenderWorld* pixels = render_world ? &render_world.get() : nullptr;
    // NOTE: an explicit stack keeps deep trees off the call stack.
    std::vector<std::pair<Entity, std::uint32_t>> pending;
    // NOTE: indexed by tree id, which is also the index in `scratch.entities`; parents come
    // before their children.
    std::vector<std::uint32_t> parent_of;
    std::vector<float> node_factor;
    auto add_node = [&](Entity entity, const Node& node, const Children* children,
                        std::uint32_t parent) {
        MeasureFunc measure;
        std::uint32_t text_slot = no_text;
        if (auto text = texts.get(entity); text && std::get<0>(*text) != nullptr) {
            collect_sections(entity, children, texts, sources);
            sections.clear();
            for (const SectionSource& source : sources) {
                sections.push_back(
                    TextSection{source.text, resolve_font(engine, source.font, font_store),
                                source.font.font_size * factor, source.is_underlined});
            }
            const std::uint32_t slot = static_cast<std::uint32_t>(scratch.shaped.size());
            scratch.shaped.push_back(shape_text(engine, sections));
            text_slot = slot;
            const TextLayout layout =
                std::get<3>(*text) != nullptr ? *std::get<3>(*text) : TextLayout{};
            measure = [&scratch, slot, layout](MaybeSize known, MaybeSize available) {
                const std::optional<float> width = known.width ? known.width : available.width;
                return break_lines(scratch.shaped[slot], width, layout).size;
            };
        } else if (auto field = fields.get(entity)) {
            const FontId face = resolve_font(engine, std::get<1>(*field), font_store);
            const LineMetrics line = engine.metrics(face, std::get<1>(*field).font_size * factor);
            const float height = std::ceil(line.ascent + line.descent);
            measure = [height](MaybeSize, MaybeSize) { return glm::vec2(0.0f, height); };
        } else if (auto image = images.get(entity)) {
            const glm::vec2 natural = image_natural_size(*image, pixels) * factor;
            measure = [natural](MaybeSize known, MaybeSize) {
                if (known.width && natural.x > 0.0f) {
                    return glm::vec2(*known.width, *known.width * natural.y / natural.x);
                }
                if (known.height && natural.y > 0.0f) {
                    return glm::vec2(*known.height * natural.x / natural.y, *known.height);
                }
                return natural;
            };
        }
        const std::uint32_t id = tree.add(node, std::move(measure));
        scratch.entities.push_back(entity);
        parent_of.push_back(parent);
        scratch.text_slot.push_back(text_slot);
        node_factor.push_back(factor);
        if (auto offset = scroll_positions.get(entity)) {
            tree.set_scroll(id, offset->get().offset);
        }
        return id;
    };
    std::vector<std::uint32_t> root_ids;
    for (Entity root : roots) {
        auto [entity, node, children, parent] = *nodes.get(root);
        auto target = targets.get(root);
        factor = target ? scale.get().value * target->scale_factor : window_factor;
        const std::uint32_t root_id = add_node(entity, node, children, UINT32_MAX);
        root_ids.push_back(root_id);
        pending.emplace_back(root, root_id);
        while (!pending.empty()) {
            auto [at, id] = pending.back();
            pending.pop_back();
            auto [e, n, kids, p] = *nodes.get(at);
            if (kids == nullptr) {
                continue;
            }
            for (Entity child : *kids) {
                if (auto found = nodes.get(child)) {
                    auto [ce, cn, cc, cp] = *found;
                    const std::uint32_t child_id = add_node(ce, cn, cc, id);
                    tree.add_child(id, child_id);
                    pending.emplace_back(child, child_id);
                }
            }
        }
    }
    // NOTE: every root is laid out over the whole surface.
    for (std::size_t r = 0; r < roots.size(); ++r) {
        auto target = targets.get(roots[r]);
        tree.compute(root_ids[r], target ? target->size : surface.get().size,
                     node_factor[root_ids[r]]);
    }
    std::vector<glm::vec2> top_left(tree.size(), glm::vec2(0.0f));
    for (std::uint32_t i = 0; i < scratch.entities.size(); ++i) {
        const LayoutResult& result = tree.result(i);
        const float inverse = node_factor[i] > 0.0f ? 1.0f / node_factor[i] : 1.0f;
        const glm::vec2 origin =
            parent_of[i] == UINT32_MAX ? glm::vec2(0.0f) : top_left[parent_of[i]];
        top_left[i] = origin + result.location;
        const Entity entity = scratch.entities[i];
        if (auto slot = computed.get(entity)) {
            ecs::Mut<ComputedNode>& node = *slot;
            ComputedNode next = node.get();
            next.size = result.size;
            next.content_size = result.content_size;
            next.position = top_left[i] + result.size * 0.5f;
            next.border = result.border;
            next.padding = result.padding;
            next.scrollbar_size = result.scrollbar_size;
            next.scroll = result.scroll;
            next.inverse_scale_factor = inverse;
            node.set_if_neq(next);
        }
        if (auto offset = scroll_positions.get(entity)) {
            const glm::vec2 clamped = result.scroll * inverse;
            const glm::vec2 wanted = offset->get().offset;
            const Node& style = std::get<1>(*nodes.get(entity));
            ScrollPosition next{wanted};
            if (style.overflow.x == OverflowAxis::Scroll) {
                next.offset.x = clamped.x;
            }
            if (style.overflow.y == OverflowAxis::Scroll) {
                next.offset.y = clamped.y;
            }
            if (std::abs(next.offset.x - wanted.x) > 1e-3f ||
                std::abs(next.offset.y - wanted.y) > 1e-3f) {
                offset->set_if_neq(next);
            }
        }
        if (const std::uint32_t slot = scratch.text_slot[i]; slot != no_text) {
            if (auto info = text_infos.get(entity)) {
                const glm::vec2 content = result.size - result.border.sum() - result.padding.sum() -
                                          result.scrollbar_size;
                auto [e, n, kids, p] = *nodes.get(entity);
                const TextLayout layout = std::get<3>(*texts.get(entity)) != nullptr
                                              ? *std::get<3>(*texts.get(entity))
                                              : TextLayout{};
                TextLayoutInfo laid = break_lines(scratch.shaped[slot], content.x, layout);
                collect_sections(entity, kids, texts, sources);
                for (const SectionSource& source : sources) {
                    laid.sections.push_back(source.entity);
                }
                info->set_if_neq(std::move(laid));
            }
        }
    }
    stats->last_node_count = static_cast<std::uint32_t>(tree.size());
}

}  // namespace detail
}  // namespace vornhall::ui
