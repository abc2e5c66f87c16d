#pragma once

#include "x11/Shell/RecordedClients.h"

#include <QByteArray>
#include <QHash>

#include <xcb/record.h>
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
    // Starts counting; false when the server cannot record.
    bool start() {
        xcb_record_range_t range{};
        range.core_replies = {1, 127};
        range.ext_replies.major = {128, 255};
        range.ext_replies.minor = {0, 0xffff};
        range.errors = {0, 255};
        if (!recorded_.enable(::getpid(), range)) {
            return false;
        }
        // The server begins with a note that it records from now on.
        xcb_record_enable_context_reply_t* first =
            xcb_record_enable_context_reply(recorded_.data(), recorded_.enabled(), nullptr);
        const bool started = first && first->category == kStartOfData;
        std::free(first);
        return started;
    }

    // Stops counting; what was answered since start().
    int stop() {
        if (!recorded_.isEnabled()) {
            return 0;
        }
        recorded_.disable();
        // Everything recorded comes before the note that recording ended.
        int answers = 0;
        QHash<uint32_t, QByteArray> pending;
        for (;;) {
            xcb_record_enable_context_reply_t* reply =
                xcb_record_enable_context_reply(recorded_.data(), recorded_.enabled(), nullptr);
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
        recorded_.release();
        return answers;
    }

private:
    static constexpr uint8_t kFromServer = 0;
    static constexpr uint8_t kStartOfData = 4;
    static constexpr uint8_t kEndOfData = 5;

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

    RecordedClients recorded_;
};

}  // namespace shelltest
