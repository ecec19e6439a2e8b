/*
 * Builds content errors that hold their own copies of the texts, so they may outlive the views
 * passed in, and turns an error into one line for people to read.
 */
#include "content/error.hpp"

#include <fmt/format.h>

namespace vornhall::content {

ContentError make_invalid(std::string_view subject, std::string_view message) {
    return ContentError{ContentErrorKind::Invalid, std::string(subject), std::string(message)};
}

ContentError make_parse(std::string_view subject, const ron::Error& error) {
    return ContentError{ContentErrorKind::Parse, std::string(subject), ron::to_string(error)};
}

std::string fmt_content_error(const ContentError& error) {
    switch (error.kind) {
        case ContentErrorKind::Parse:
            return fmt::format("failed to parse {}: {}", error.subject, error.detail);
        case ContentErrorKind::Invalid:
            return fmt::format("invalid {}: {}", error.subject, error.detail);
        case ContentErrorKind::Write:
            return fmt::format("failed to write {}: {}", error.subject, error.detail);
    }
    // Reached only by a kind outside the three enumerators, which gives an empty text.
    return {};
}

}  // namespace vornhall::content
