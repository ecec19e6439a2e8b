/*
 * Copies what the connection needs out of the pack; class names keep the pack's order, so a
 * class's index fits both lists.
 */
#include "client/play/net_content.hpp"

#include "session/content.hpp"

namespace vornhall::play {

online::NetContent net_content(const content::Pack& pack) {
    online::NetContent out;
    out.session =
        std::make_shared<const session::SessionContent>(session::session_content_of(pack));
    out.class_names.reserve(pack.classes.size());
    for (const content::ClassEntry& entry : pack.classes) {
        out.class_names.push_back(entry.id);
    }
    return out;
}

}  // namespace vornhall::play
