#pragma once

#include <QTranslator>

// Names the Meta modifier "Super", as keyboards and desktops here call it,
// wherever Qt writes a shortcut for people to read (menus, key sequence
// fields, notifications). Stored shortcuts keep Qt's portable text.
class KeyNameTranslator : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
