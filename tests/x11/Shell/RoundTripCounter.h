#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <xcb/record.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace shelltest {

// Counts, as the X server sees them, the answers (replies and errors) it
// sends to the connections this process has open when counting starts: the
// round trips they make, over Qt's connection or any other, whatever code
// makes them. The server records them for us (its RECORD extension); the
// counter's own two connections are left out, and the test's other
// connections must ask nothing meanwhile.
class RoundTripCounter {
public:
    RoundTripCounter() : control_(xcb_connect(nullptr, nullptr)), data_(xcb_connect(nullptr, nullptr)) {}
    ~RoundTripCounter() {
        if (context_) {
            stop();
        }
        xcb_disconnect(data_);
        xcb_disconnect(control_);
    }
    RoundTripCounter(const RoundTripCounter&) = delete;
    RoundTripCounter& operator=(const RoundTripCounter&) = delete;

    // Starts counting; false when the server cannot record.
    bool start() {
        const xcb_query_extension_reply_t* record = xcb_get_extension_data(control_, &xcb_record_id);
        const xcb_query_extension_reply_t* res = xcb_get_extension_data(control_, &xcb_res_id);
        if (!record || !record->present || !res || !res->present) {
            return false;
        }
        std::free(xcb_record_query_version_reply(control_, xcb_record_query_version(control_, 1, 13), nullptr));
        std::free(xcb_res_query_version_reply(control_, xcb_res_query_version(control_, 1, 2), nullptr));
        const QList<uint32_t> clients = ownClients();
        if (clients.isEmpty()) {
            return false;
        }
        xcb_record_range_t range{};
        range.core_replies = {1, 127};
        range.ext_replies.major = {128, 255};
        range.ext_replies.minor = {0, 0xffff};
        range.errors = {0, 255};
        context_ = xcb_generate_id(control_);
        if (xcb_generic_error_t* error = xcb_request_check(
                control_, xcb_record_create_context_checked(control_, context_, 0, uint32_t(clients.size()), 1,
                                                            clients.constData(), &range))) {
            std::free(error);
            context_ = 0;
            return false;
        }
        // The server begins with a note that it records from now on.
        enabled_ = xcb_record_enable_context(data_, context_);
        xcb_record_enable_context_reply_t* first = xcb_record_enable_context_reply(data_, enabled_, nullptr);
        const bool started = first && first->category == kStartOfData;
        std::free(first);
        return started;
    }

    // Stops counting; what was answered since start().
    int stop() {
        if (!context_) {
            return 0;
        }
        std::free(xcb_request_check(control_, xcb_record_disable_context_checked(control_, context_)));
        // Everything recorded comes before the note that recording ended.
        int answers = 0;
        QHash<uint32_t, QByteArray> pending;
        for (;;) {
            xcb_record_enable_context_reply_t* reply = xcb_record_enable_context_reply(data_, enabled_, nullptr);
            if (!reply) {
                break;
            }
            const uint8_t category = reply->category;
            if (category == kFromServer) {
                // Replies may come in pieces, several in one piece: read
                // each client's stream whole.
                QByteArray& stream = pending[reply->xid_base];
                stream.append(reinterpret_cast<const char*>(xcb_record_enable_context_data(reply)),
                              xcb_record_enable_context_data_length(reply));
                answers += takeAnswers(stream);
            }
            std::free(reply);
            if (category == kEndOfData) {
                break;
            }
        }
        std::free(xcb_request_check(control_, xcb_record_free_context_checked(control_, context_)));
        context_ = 0;
        return answers;
    }

private:
    static constexpr uint8_t kFromServer = 0;
    static constexpr uint8_t kStartOfData = 4;
    static constexpr uint8_t kEndOfData = 5;

    // The connections of this process, by the server's word, but ours.
    QList<uint32_t> ownClients() {
        const QSet<uint32_t> counters{xcb_get_setup(control_)->resource_id_base,
                                      xcb_get_setup(data_)->resource_id_base};
        const xcb_res_client_id_spec_t all{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        xcb_res_query_client_ids_reply_t* reply =
            xcb_res_query_client_ids_reply(control_, xcb_res_query_client_ids(control_, 1, &all), nullptr);
        QList<uint32_t> clients;
        if (!reply) {
            return clients;
        }
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem; xcb_res_client_id_value_next(&it)) {
            const bool ofThisProcess = it.data->spec.mask == XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID &&
                                       xcb_res_client_id_value_value_length(it.data) == 1 &&
                                       *xcb_res_client_id_value_value(it.data) == uint32_t(::getpid());
            if (ofThisProcess && !counters.contains(it.data->spec.client)) {
                clients.append(it.data->spec.client);
            }
        }
        std::free(reply);
        return clients;
    }

    // Takes what the server wrote whole off the front of `stream` and
    // counts the answers in it. An event that reaches the connection while
    // it waits for an answer is written into the same stream (the server
    // records by the request being answered): it is no round trip. An error
    // and an event are 32 bytes; a reply, and an event of an extension's own
    // (generic event), 32 and four for each unit their length gives.
    static int takeAnswers(QByteArray& stream) {
        constexpr uint8_t kError = 0;
        constexpr uint8_t kReply = 1;
        constexpr uint8_t kGenericEvent = 35;
        int answers = 0;
        qsizetype at = 0;
        while (stream.size() - at >= 32) {
            // The top bit marks an event another client sent.
            const uint8_t type = uint8_t(stream[at]) & 0x7f;
            qsizetype size = 32;
            if (type == kReply || type == kGenericEvent) {
                uint32_t length = 0;
                std::memcpy(&length, stream.constData() + at + 4, sizeof length);
                size += qsizetype(length) * 4;
            }
            if (stream.size() - at < size) {
                break;
            }
            at += size;
            answers += type == kReply || type == kError ? 1 : 0;
        }
        stream.remove(0, at);
        return answers;
    }

    xcb_connection_t* control_;
    xcb_connection_t* data_;
    xcb_record_context_t context_ = 0;
    xcb_record_enable_context_cookie_t enabled_{};
};

}  // namespace shelltest
