#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>

namespace pelutest {

// Another X client on our display that grabs key combinations on the root
// window for itself. It lets go of them when destroyed.
class OtherKeyClient {
public:
    OtherKeyClient();
    ~OtherKeyClient();
    OtherKeyClient(const OtherKeyClient&) = delete;
    OtherKeyClient& operator=(const OtherKeyClient&) = delete;

    bool connected() const;

    // Grabs the key of `keysym` held with these modifier masks: 0 when the
    // server grants it, its error code when it refuses, -1 when no key of
    // the keyboard makes that symbol.
    int grab(std::uint32_t keysym, std::uint16_t modifiers);

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_key_symbols_t* symbols_ = nullptr;
};

}  // namespace pelutest
