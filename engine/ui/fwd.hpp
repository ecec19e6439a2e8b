/*
 * Lets a header name these types in pointers, references and signatures without pulling in their
 * definitions; creating one or reading its members still needs the header that defines it.
 */
#pragma once
// Forward declarations of the UI layer's main types.

namespace vornhall::ui {

struct Node;
struct Val;
struct UiRect;
struct ComputedNode;
struct UiGlobalTransform;
struct UiTransform;
struct UiSurface;
struct UiScale;
struct UiStack;
struct UiTargetImage;
struct Text;
struct TextSpan;
struct TextFont;
struct TextColor;
struct TextLayout;
struct TextLayoutInfo;
struct TextInput;
struct TextInputState;
struct InputFocus;
struct TabIndex;
struct TabGroup;
struct HoverMap;
struct Pickable;
struct UiPlugin;
class LayoutTree;
class TextEngine;
template <class E>
struct Pointer;
template <class E>
struct FocusedInput;

}  // namespace vornhall::ui
