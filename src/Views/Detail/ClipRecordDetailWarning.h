#pragma once

#include <QString>
#include <QWidget>

// The popover's warning line: a triangle and one sentence saying why the
// footer's action did not work. Hidden while there is nothing to say.
class ClipRecordDetailWarning : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailWarning(QWidget* parent = nullptr);

    // An empty text hides the line.
    void setText(const QString& text);
    const QString& text() const { return text_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
