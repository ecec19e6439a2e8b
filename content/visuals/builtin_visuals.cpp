#include "content/visuals/builtin_visuals.hpp"

namespace vornhall::content::visuals {

std::string_view builtin_visuals_text() noexcept {
    // TODO: embed the visuals text here once it is written.
    return "()";
}

}  // namespace vornhall::content::visuals
