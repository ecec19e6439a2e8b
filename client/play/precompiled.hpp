#pragma once
// The game layer's precompiled headers: the client's list and the further headers most of the
// features include (the HTTP client, the match session, the app states, the asset plugin). As
// with the client's list, every object still includes what it uses itself.

#include "client/base/states.hpp"
#include "client/precompiled.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "net/http.hpp"
#include "net/net_error.hpp"
#include "session/session.hpp"
