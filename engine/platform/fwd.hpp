#pragma once
// Forward declarations of the platform layer's public types.

namespace vornhall::platform {

struct WindowConfig;
struct RgbaPixels;
struct SdlEventTranslator;
struct ClipboardRead;
class Window;
class Clipboard;

}  // namespace vornhall::platform
