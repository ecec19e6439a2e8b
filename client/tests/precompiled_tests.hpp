#pragma once
// The client's precompiled headers for its test programs: the game layer's list, GoogleTest and
// the further project headers most of the feature tests reach (input, logging, the account
// session).

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/input/mouse.hpp"
#include "client/account/session.hpp"
#include "client/play/precompiled.hpp"
