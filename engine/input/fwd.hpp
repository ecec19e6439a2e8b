#pragma once
// Forward declarations of the input layer's public types.

#include <cstdint>

namespace vornhall::input {

template <class T>
struct ButtonInput;
enum class KeyCode : std::uint16_t;
enum class NamedKey : std::uint16_t;
struct Key;
struct Modifiers;
struct KeyboardInput;
struct TextInput;
struct ImeEvent;
struct ModifiersChanged;
struct MouseButton;
struct MouseButtonInput;
struct MouseMotion;
struct MouseWheel;
struct CursorMoved;
struct CursorEntered;
struct CursorLeft;
struct AccumulatedScroll;
struct InputState;

}  // namespace vornhall::input
