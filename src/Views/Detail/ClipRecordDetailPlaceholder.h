#pragma once

#include <QString>
#include <QWidget>

// A symbol over a caption, centred in the secondary colour: what the content
// area shows when there is nothing to show.
class ClipRecordDetailPlaceholder : public QWidget {
    Q_OBJECT
public:
    ClipRecordDetailPlaceholder(const QString& systemImage, const QString& title, QWidget* parent = nullptr);

    const QString& systemImage() const { return systemImage_; }
    const QString& title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString systemImage_;
    QString title_;
};
