#pragma once

#include <QCheckBox>

class LoginItem;

// The "open at login" switch. It shows what is really in effect (read from the
// login item each time it is shown) and, when turning the login item on or
// off fails, flips back to the state that is in effect.
class LaunchAtLoginToggle : public QCheckBox {
    Q_OBJECT
public:
    // Uses LoginItem::shared() unless another login item is given.
    explicit LaunchAtLoginToggle(LoginItem* loginItem = nullptr, QWidget* parent = nullptr);

    // Reads the login item's state again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply(bool enabled);

    LoginItem* loginItem_;
};
