#pragma once
// The headers most of the client's objects include, compiled once for each of its large layers
// (target_precompile_headers in client/CMakeLists.txt): the standard library, fmt and glm, and
// the engine and content headers that well over half of the client's sources reach. The game
// layer adds its own (play/precompiled.hpp). An object still includes what it uses itself; this
// list only makes the parse cheaper, and a header belongs here only while most of the layers'
// sources include it.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ron/fwd.hpp"
#include "engine/transform/transform.hpp"
#include "content/pack/pack.hpp"
