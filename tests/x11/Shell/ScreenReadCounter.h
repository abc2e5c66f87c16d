#pragma once

#include "x11/Shell/RecordedClients.h"

#include <xcb/record.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>

namespace shelltest {

// Counts, as the X server sees them, the pictures of the screen (GetImage
// requests) that another process asks for over the connections it has open
// when counting starts: how often it has read what the screen shows. The
// server records them for us (its RECORD extension).
class ScreenReadCounter {
public:
    // Starts counting the reads of process `pid`; false when the server
    // cannot record or the process has no connection.
    bool start(qint64 pid) {
        xcb_record_range_t range{};
        range.core_requests = {kGetImage, kGetImage};
        return recorded_.enable(pid, range);
    }

    // The reads recorded so far; never waits.
    int reads() {
        if (!recorded_.isEnabled()) {
            return reads_;
        }
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        while (xcb_poll_for_reply(recorded_.data(), recorded_.enabled().sequence, &reply, &error) && reply) {
            auto* recorded = static_cast<xcb_record_enable_context_reply_t*>(reply);
            if (recorded->category == kFromClient) {
                // Each GetImage request is five units of four bytes.
                reads_ += xcb_record_enable_context_data_length(recorded) / 20;
            }
            std::free(reply);
            reply = nullptr;
        }
        std::free(error);
        return reads_;
    }

private:
    static constexpr uint8_t kGetImage = 73;
    static constexpr uint8_t kFromClient = 1;

    RecordedClients recorded_;
    int reads_ = 0;
};

}  // namespace shelltest
