#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "Views/Detail/ClipRecordDetailAction.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class ClipRecordDetailFooter;
class ClipRecordDetailHeader;
class ClipRecordDetailWarning;

// The frame of the 760 x 560 detail popover: header, the content in a rounded
// area, the warning of an action that did not work (when there is one), footer.
class ClipRecordDetailPopoverLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 760;
    static constexpr int height = 560;

    ClipRecordDetailPopoverLayout(const ClipRecord& record, const QList<ClipSpace>& spaces, QWidget* parent = nullptr);

    void setHeader(const ClipRecord& record, const QList<ClipSpace>& spaces);
    void setFooter(const QList<QStringList>& rows, const std::optional<ClipRecordDetailAction>& action);
    // Takes ownership; replaces the content shown before.
    void setContent(QWidget* content);
    // Shows why an action did not work; an empty text hides the warning. A
    // new press of the footer's action clears it.
    void setWarning(const QString& text);
    QString warning() const;
    ClipRecordDetailWarning* warningView() const { return warning_; }

    ClipRecordDetailHeader* header() const { return header_; }
    ClipRecordDetailFooter* footer() const { return footer_; }
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();

    ClipRecordDetailHeader* header_;
    QWidget* contentArea_;
    QWidget* contentBorder_;
    QWidget* content_ = nullptr;
    ClipRecordDetailWarning* warning_;
    ClipRecordDetailFooter* footer_ = nullptr;
};
