/*
 * Declares a widget that holds an information view and, if an action was given, a button, and
 * hands out both.
 */
#pragma once

#include "Views/Detail/ClipRecordDetailAction.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class ClipRecordDetailActionButton;
class ClipRecordDetailFooterInfoView;

// The detail popover's footer: the information rows, then the action button.
class ClipRecordDetailFooter : public QWidget {
    Q_OBJECT
public:
    ClipRecordDetailFooter(const QList<QStringList>& rows, const std::optional<ClipRecordDetailAction>& action,
                           QWidget* parent = nullptr);

    ClipRecordDetailFooterInfoView* infoView() const { return info_; }
    // Null when the footer was built without an action, so callers must check it.
    ClipRecordDetailActionButton* actionButton() const { return button_; }

private:
    // Both children are created with the footer as parent, so Qt deletes them with it and no
    // destructor is needed here.
    ClipRecordDetailFooterInfoView* info_;
    ClipRecordDetailActionButton* button_ = nullptr;
};
