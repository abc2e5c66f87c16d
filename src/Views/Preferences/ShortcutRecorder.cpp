/*
 * Shows a named shortcut and, while recording, turns key presses into a new one for the registry.
 * startRecording() suspends the registry's grabs and takes the keyboard, and stopRecording()
 * undoes both; each way out of recording goes through it, except destruction, which lifts the
 * suspension itself. The combination is not stored here: painting reads it from the registry,
 * whose change signal triggers the repaint. keyPressEvent() decides whether a key cancels, clears,
 * is refused or is stored.
 */
#include "Views/Preferences/ShortcutRecorder.h"

#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Images/SymbolImages.h"

#include <QKeyEvent>
#include <QTimer>
#include <QPainter>
#include <QPainterPath>

ShortcutRecorder::ShortcutRecorder(ShortcutName name, ShortcutRegistry* registry, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), registry_(registry) {
    setObjectName(QStringLiteral("ShortcutRecorder"));
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // The parameter named registry hides the method, hence this->. The signal reports any shortcut
    // of the registry, so the key is compared before repainting.
    connect(&this->registry(), &ShortcutRegistry::shortcutChanged, this, [this](const QString& key) {
        if (key == name_.storageKey) {
            update();
        }
    });
}

ShortcutRecorder::~ShortcutRecorder() {
    // The suspension belongs to the registry and would outlast this widget, leaving the global
    // shortcuts dead.
    if (recording_) {
        registry().setGrabsSuspended(false);
    }
}

ShortcutRegistry& ShortcutRecorder::registry() const {
    // A registry passed in is not owned and must outlive the recorder, since even the destructor
    // may use it.
    return registry_ ? *registry_ : ShortcutRegistry::shared();
}

QSize ShortcutRecorder::sizeHint() const { return QSize(170, 24); }

QString ShortcutRecorder::displayText(const KeyCombination& combination) {
    QString text = combination.toKeySequence().toString(QKeySequence::NativeText);
    // Qt writes the modifier as "Meta", so "Meta+V" is shown as "Super+V".
    text.replace(QLatin1String("Meta"), QLatin1String("Super"));
    return text;
}

bool ShortcutRecorder::isAcceptable(const KeyCombination& combination) {
    if (combination.key >= Qt::Key_F1 && combination.key <= Qt::Key_F35) {
        return true;
    }
    // Shift alone does not count: Shift+A is turned down, while Ctrl+A passes here and a bare F5
    // passed above.
    return bool(combination.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

QString ShortcutRecorder::displayedText() const {
    const L10n& l10n = L10n::shared();
    if (recording_) {
        return l10n.text(QStringLiteral("prefs.shortcut_recorder_prompt"));
    }
    if (const auto current = registry().shortcut(name_)) {
        return displayText(*current);
    }
    return l10n.text(QStringLiteral("prefs.shortcut_recorder_placeholder"));
}

void ShortcutRecorder::startRecording() {
    if (recording_) {
        return;
    }
    recording_ = true;
    // Suspended before the keyboard is taken, so that a combination already registered arrives as
    // a key press instead of triggering its action.
    registry().setGrabsSuspended(true);
    setFocus(Qt::OtherFocusReason);
    // Qt lets only a visible widget grab the keyboard; a hidden one records through its focus
    // alone.
    if (isVisible()) {
        grabKeyboard();
    }
    update();
}

void ShortcutRecorder::stopRecording() {
    // This guard pairs each suspension with one release, so callers may stop an idle recorder
    // freely.
    if (!recording_) {
        return;
    }
    recording_ = false;
    releaseKeyboard();
    registry().setGrabsSuspended(false);
    update();
}

void ShortcutRecorder::cancelRecording() { stopRecording(); }

void ShortcutRecorder::clearShortcut() {
    // Does nothing when the clear button was pressed outside a recording; otherwise the grabs are
    // back before the registry changes.
    stopRecording();
    registry().setShortcut(name_, std::nullopt);
    Q_EMIT shortcutEdited();
}

// With the fixed size of 170 x 24 this is x 148 to 162 and y 5 to 19, which leaves 8 pixels to the
// right edge.
QRect ShortcutRecorder::clearButtonRect() const { return QRect(width() - 22, (height() - 14) / 2, 14, 14); }

void ShortcutRecorder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a one-pixel outline on whole pixels instead of blurring it over
    // two.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    const QColor highlight = palette().color(QPalette::Highlight);
    painter.fillPath(shape, palette().color(QPalette::Base));
    painter.setPen(QPen(recording_ ? highlight : palette().color(QPalette::Mid), recording_ ? 1.5 : 1));
    painter.drawPath(shape);

    const bool hasShortcut = registry().shortcut(name_).has_value();
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(recording_ || !hasShortcut ? palette().color(QPalette::PlaceholderText)
                                              : palette().color(QPalette::Text));
    // With the clear button on show the text ends at 170 - 26 = 144, four pixels before the symbol
    // at 148.
    const QRect textRect = rect().adjusted(8, 0, hasShortcut && !recording_ ? -26 : -8, 0);
    painter.drawText(textRect, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(displayedText(), Qt::ElideRight, textRect.width()));
    if (hasShortcut && !recording_) {
        painter.drawImage(clearButtonRect(), SymbolImages::image(QStringLiteral("xmark.circle.fill"), 14,
                                                                 palette().color(QPalette::PlaceholderText)));
    }
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The target is widened by 3 pixels a side, to 20 x 20. It is tested first, since any other
    // left press toggles the recording.
    if (!recording_ && registry().shortcut(name_) && clearButtonRect().adjusted(-3, -3, 3, 3).contains(event->pos())) {
        clearShortcut();
        return;
    }
    if (recording_) {
        cancelRecording();
    } else {
        startRecording();
    }
}

bool ShortcutRecorder::event(QEvent* event) {
    // Tab and Backtab must reach the recorder instead of moving the focus.
    if (recording_ && event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    if (!recording_) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            startRecording();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Masked so that flags outside the relevant set do not stop Esc or Backspace from counting as
    // bare. With a relevant modifier, such as Ctrl+Backspace, they go on to be tried as a
    // shortcut.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & KeyCombination::relevantModifiers;
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        cancelRecording();
        return;
    }
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        clearShortcut();
        return;
    }
    const std::optional<KeyCombination> combination = ShortcutRegistry::shortcutFromEvent(event);
    if (!combination || !isAcceptable(*combination)) {
        return;  // a bare modifier, or a key that needs a modifier: keep listening
    }
    // Our own grabs are lifted while recording, so a failed trial grab means another client holds it.
    if (registry().isHeldElsewhere(*combination)) {
        stopRecording();
        Q_EMIT refused(L10n::shared().text(QStringLiteral("prefs.shortcut_taken"), displayText(*combination)));
        return;
    }
    // Recording ends first, so the grabs are active again when the registry receives the new
    // combination.
    stopRecording();
    registry().setShortcut(name_, *combination);
    Q_EMIT shortcutEdited();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    // Focus moving to another widget ends the recording at once; when idle this call has no
    // effect.
    if (event->reason() != Qt::ActiveWindowFocusReason) {
        cancelRecording();
    } else if (recording_) {
        // Taking the keyboard reports a passing loss of focus on X11; only a
        // window that stays inactive ends the recording.
        QTimer::singleShot(0, this, [this] {
            if (recording_ && !window()->isActiveWindow()) {
                cancelRecording();
            }
        });
    }
    QWidget::focusOutEvent(event);
}
