#pragma once
// Forward declarations of the application framework's main types.

namespace vornhall::ecs {

class App;
class Schedule;
class SystemConfigs;
class SetConfigs;
class Condition;
class PluginGroupBuilder;
struct Label;
struct AppExit;
template <class S>
class State;
template <class S>
class NextState;
class Time;
struct RealTime;

}  // namespace vornhall::ecs
