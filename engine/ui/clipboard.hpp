#pragma once
// The clipboard as the UI sees it: a small interface so text fields can paste in tests
// without a window. The UI plugin uses the window system's clipboard when the window plugin
// is present and a memory clipboard otherwise.

#include <expected>
#include <memory>
#include <string>

namespace vornhall::ui {

/// Reads and writes clipboard text.
class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;
    /// The clipboard's text, or why there is none.
    [[nodiscard]] virtual std::expected<std::string, std::string> read_text() = 0;
    [[nodiscard]] virtual std::expected<void, std::string> write_text(const std::string& text) = 0;
};

/// A clipboard that lives in memory (tests, headless runs).
class MemoryClipboard final : public ClipboardSource {
public:
    [[nodiscard]] std::expected<std::string, std::string> read_text() override;
    [[nodiscard]] std::expected<void, std::string> write_text(const std::string& text) override;

private:
    std::string text_;
    bool has_text_ = false;
};

/// The clipboard text fields use (resource).
struct UiClipboard {
    std::shared_ptr<ClipboardSource> source = std::make_shared<MemoryClipboard>();
};

}  // namespace vornhall::ui
