#pragma once

#include <QUuid>

// The image clips of the process whose card thumbnail is being made in the
// background: their cards show that the image is on its way rather than that
// it failed. Thread-safe.
class PendingImageThumbnails {
public:
    // Marks a clip from its making to its end (or release()); marks of one
    // clip add up, so a second job for it keeps it marked until both end.
    class Mark {
    public:
        explicit Mark(const QUuid& id);
        ~Mark();
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;

        // Ends the mark now; nothing more when it goes.
        void release();

    private:
        QUuid m_id;
        bool m_held = true;
    };

    // True while any mark of the clip is held.
    static bool contains(const QUuid& id);
};
