#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <memory>

namespace pelutest {

// Another X client on our display that grabs key combinations on the root
// window for itself. It lets go of them when destroyed.
class OtherKeyClient {
public:
    OtherKeyClient();

    bool connected() const;

    // Grabs the key of `keysym` held with these modifier masks: 0 when the
    // server grants it, its error code when it refuses, -1 when no key of
    // the keyboard makes that symbol.
    int grab(std::uint32_t keysym, std::uint16_t modifiers);

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    struct FreeSymbols {
        void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    std::unique_ptr<xcb_key_symbols_t, FreeSymbols> symbols_;
};

}  // namespace pelutest
