// Linked into every test program: the program starts off the desktop's session bus ("disabled:"
// is no bus address at all), so no test reaches the secret service, the keyring or anything
// else of whoever runs the tests. A test that needs a bus brings a private one.

#include <cstdlib>

namespace {

[[maybe_unused]] const bool off_the_session_bus = [] {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return true;
}();

}  // namespace
