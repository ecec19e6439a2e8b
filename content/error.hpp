#pragma once
// The error of every content step: reading a content text, checking what was read, and
// writing a record back.

#include <string>
#include <string_view>

#include "engine/ron/error.hpp"

namespace vornhall::content {

/// Which step of the content work failed.
enum class ContentErrorKind {
    /// A text could not be read; `detail` is the RON reader's "line:column: message".
    Parse,
    /// A record read well but broke a rule; `detail` is a plain-English message.
    Invalid,
    /// A record could not be written; `detail` is the writer's message.
    Write,
};

/// A content load error: what was being read or tested (`subject`) and what went wrong.
struct ContentError {
    /// The failing step.
    ContentErrorKind kind = ContentErrorKind::Invalid;
    /// What was being read or tested ("zizor map", "room south tunnel").
    std::string subject;
    /// The reader's error with its position, or the check's message.
    std::string detail;

    bool operator==(const ContentError&) const = default;
};

/// The invalid-kind error with copies of `subject` and `message`.
[[nodiscard]] ContentError make_invalid(std::string_view subject, std::string_view message);

/// The parse-kind error of a RON read, keeping its line and column in the detail.
[[nodiscard]] ContentError make_parse(std::string_view subject, const ron::Error& error);

/// "failed to parse {}: {}", "invalid {}: {}" or "failed to write {}: {}" (subject first).
[[nodiscard]] std::string fmt_content_error(const ContentError& error);

}  // namespace vornhall::content
