#pragma once

#include <QWidget>

// The line under a text that is shown only by its beginning: an info sign and
// one sentence saying so, in the interface language. Hidden for a text shown whole.
class ClipRecordDetailCutNote : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailCutNote(QWidget* parent = nullptr);

    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
