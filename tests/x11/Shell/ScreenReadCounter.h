#pragma once

#include <QList>

#include <xcb/record.h>
#include <xcb/res.h>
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
    ScreenReadCounter() : control_(xcb_connect(nullptr, nullptr)), data_(xcb_connect(nullptr, nullptr)) {}
    ~ScreenReadCounter() {
        if (context_) {
            std::free(xcb_request_check(control_, xcb_record_disable_context_checked(control_, context_)));
            std::free(xcb_request_check(control_, xcb_record_free_context_checked(control_, context_)));
        }
        xcb_disconnect(data_);
        xcb_disconnect(control_);
    }
    ScreenReadCounter(const ScreenReadCounter&) = delete;
    ScreenReadCounter& operator=(const ScreenReadCounter&) = delete;

    // Starts counting the reads of process `pid`; false when the server
    // cannot record or the process has no connection.
    bool start(qint64 pid) {
        const xcb_query_extension_reply_t* record = xcb_get_extension_data(control_, &xcb_record_id);
        const xcb_query_extension_reply_t* res = xcb_get_extension_data(control_, &xcb_res_id);
        if (!record || !record->present || !res || !res->present) {
            return false;
        }
        std::free(xcb_record_query_version_reply(control_, xcb_record_query_version(control_, 1, 13), nullptr));
        std::free(xcb_res_query_version_reply(control_, xcb_res_query_version(control_, 1, 2), nullptr));
        const QList<uint32_t> clients = clientsOf(pid);
        if (clients.isEmpty()) {
            return false;
        }
        xcb_record_range_t range{};
        range.core_requests = {kGetImage, kGetImage};
        context_ = xcb_generate_id(control_);
        if (xcb_generic_error_t* error = xcb_request_check(
                control_, xcb_record_create_context_checked(control_, context_, 0, uint32_t(clients.size()), 1,
                                                            clients.constData(), &range))) {
            std::free(error);
            context_ = 0;
            return false;
        }
        enabled_ = xcb_record_enable_context(data_, context_);
        xcb_flush(data_);
        return true;
    }

    // The reads recorded so far; never waits.
    int reads() {
        if (!context_) {
            return reads_;
        }
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        while (xcb_poll_for_reply(data_, enabled_.sequence, &reply, &error) && reply) {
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

    // The connections of process `pid`, by the server's word.
    QList<uint32_t> clientsOf(qint64 pid) {
        const xcb_res_client_id_spec_t all{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        xcb_res_query_client_ids_reply_t* reply =
            xcb_res_query_client_ids_reply(control_, xcb_res_query_client_ids(control_, 1, &all), nullptr);
        QList<uint32_t> clients;
        if (!reply) {
            return clients;
        }
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem; xcb_res_client_id_value_next(&it)) {
            if (it.data->spec.mask == XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID &&
                xcb_res_client_id_value_value_length(it.data) == 1 &&
                *xcb_res_client_id_value_value(it.data) == uint32_t(pid)) {
                clients.append(it.data->spec.client);
            }
        }
        std::free(reply);
        return clients;
    }

    xcb_connection_t* control_;
    xcb_connection_t* data_;
    xcb_record_context_t context_ = 0;
    xcb_record_enable_context_cookie_t enabled_{};
    int reads_ = 0;
};

}  // namespace shelltest
