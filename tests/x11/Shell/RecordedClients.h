#pragma once

#include <QList>
#include <QSet>

#include <xcb/record.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace shelltest {

// What the X server records for us of some clients' traffic (its RECORD
// extension), over two connections of our own: one to set the recording up,
// one that the recorded data arrives on. The clients are found by process
// (the X-Resource extension).
class RecordedClients {
public:
    RecordedClients() : control_(xcb_connect(nullptr, nullptr)), data_(xcb_connect(nullptr, nullptr)) {}
    ~RecordedClients() {
        disable();
        release();
        xcb_disconnect(data_);
        xcb_disconnect(control_);
    }
    RecordedClients(const RecordedClients&) = delete;
    RecordedClients& operator=(const RecordedClients&) = delete;

    // Starts recording `range` of the connections process `pid` has open now,
    // our own two left out; false when the server cannot record or the
    // process has no connection. The recorded data then comes in answer to
    // `enabled()` on `data()`.
    bool enable(qint64 pid, const xcb_record_range_t& range) {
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

    // Ends the recording: the server then sends what it still holds and a
    // note that recording ended. The data connection stays readable.
    void disable() {
        if (context_) {
            std::free(xcb_request_check(control_, xcb_record_disable_context_checked(control_, context_)));
        }
    }

    // Frees the recording once its data has been read.
    void release() {
        if (context_) {
            std::free(xcb_request_check(control_, xcb_record_free_context_checked(control_, context_)));
            context_ = 0;
        }
    }

    bool isEnabled() const { return context_ != 0; }
    xcb_connection_t* data() const { return data_; }
    xcb_record_enable_context_cookie_t enabled() const { return enabled_; }

private:
    // The connections of process `pid`, by the server's word, but ours.
    QList<uint32_t> clientsOf(qint64 pid) {
        const QSet<uint32_t> ours{xcb_get_setup(control_)->resource_id_base, xcb_get_setup(data_)->resource_id_base};
        const xcb_res_client_id_spec_t all{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        xcb_res_query_client_ids_reply_t* reply =
            xcb_res_query_client_ids_reply(control_, xcb_res_query_client_ids(control_, 1, &all), nullptr);
        QList<uint32_t> clients;
        if (!reply) {
            return clients;
        }
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem; xcb_res_client_id_value_next(&it)) {
            const bool ofProcess = it.data->spec.mask == XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID &&
                                   xcb_res_client_id_value_value_length(it.data) == 1 &&
                                   *xcb_res_client_id_value_value(it.data) == uint32_t(pid);
            if (ofProcess && !ours.contains(it.data->spec.client)) {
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
};

}  // namespace shelltest
