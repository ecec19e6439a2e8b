#include "client/play/shared/keeps_columns_clear.hpp"

namespace vornhall::play {

float top_clear_below(glm::vec2 place, glm::vec2 size, std::span<const ui::Rect> boxes,
                      float gap) noexcept {
    float top = place.y;
    // NOTE: a box met puts the top below it, so each pass either moves it lower or ends;
    // one pass a box is enough for a box met only once it has moved.
    for (std::size_t pass = 0; pass < boxes.size(); ++pass) {
        const float before = top;
        for (const ui::Rect& box : boxes) {
            if (box.max.y <= top || box.min.y >= top + size.y || box.max.x <= place.x ||
                box.min.x >= place.x + size.x) {
                continue;
            }
            top = box.max.y + gap;
        }
        if (top == before) {
            break;
        }
    }
    return top;
}

}  // namespace vornhall::play
