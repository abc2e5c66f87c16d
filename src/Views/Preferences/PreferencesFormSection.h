#pragma once

#include <QFrame>
#include <QString>

class QVBoxLayout;
class QLabel;

// One section of a grouped preferences form: a rounded panel whose rows are
// divided by thin lines, with an optional header (a title and a caption
// below it) above the panel and an optional footer row below it.
class PreferencesFormSection : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesFormSection(QWidget* parent = nullptr);

    // The header: the title, and the caption in a smaller secondary text, as written.
    void setHeader(const QString& title, const QString& caption = {});
    // A row: the label on the left, the control at the trailing edge.
    QWidget* addRow(const QString& label, QWidget* control);
    // A row made by the caller.
    void addRow(QWidget* row);
    // Removes every row.
    void clearRows();
    // A footer row below the panel: a flexible space, then the widget at the trailing edge.
    void setFooter(QWidget* trailing);
    int rowCount() const;

private:
    class Panel;
    QVBoxLayout* layout_;
    QLabel* title_;
    QLabel* caption_;
    Panel* panel_;
    QVBoxLayout* rows_;
    QWidget* footer_ = nullptr;
};
