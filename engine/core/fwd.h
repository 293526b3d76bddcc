#pragma once

// Forward declarations of the engine core, for headers that only pass these types around.

namespace eng {

class Engine;
struct EngineOptions;
class Clock;
class World;
class Scene;
class GameObject;
class Component;
class Transform;
class WorldItem;
template <typename T>
class Ref;
class MessageBus;
class Message;
class ListenerGroup;
class TypeRegistry;
struct TypeInfo;
struct FieldInfo;
class AnyRef;
struct Color;
template <typename Signature>
class Delegate;
class Scheduler;
template <typename T>
class Task;
class CancellationSource;
class CancellationToken;
class Routine;
class RoutineHandle;

}  // namespace eng
