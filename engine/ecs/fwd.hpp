/*
 * Lets a header name these types in pointers, references and signatures without their definitions;
 * code that creates one or uses its members must include the defining header.
 */
#pragma once
// Forward declarations of the entity-component system's main types.

#include <cstdint>

namespace vornhall::ecs {

struct Entity;
class World;
class Commands;
class EntityCommands;
class System;
template <class... Ts>
class Query;
template <class T>
class Mut;
template <class T>
class Ref;
template <class T>
class Res;
template <class T>
class ResMut;
template <class T>
class Messages;
template <class E>
class MessageReader;
template <class E>
class MessageWriter;
template <class E>
class Trigger;
template <class I>
struct SystemId;

}  // namespace vornhall::ecs
