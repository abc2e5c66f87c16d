#pragma once

#include <QLocale>
#include <QString>

namespace pelutest {

// While it lives, the interface speaks English and numbers and dates are
// written as in the United States; the language and locale before come back
// when it ends.
class EnglishTexts {
public:
    EnglishTexts();
    ~EnglishTexts();
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;

private:
    QString language_;
    QLocale locale_;
};

}  // namespace pelutest
