/*
 * Turns desktop entries into a searchable list in a dialog. The constructor keeps a cleaned and
 * sorted copy in entries_, and each change of the search text runs rebuild(), which passes that
 * copy through filtered() and matchRank() and fills the list anew. Each row carries its entry's id
 * as user data, by which selectedEntry() finds the whole entry again. The add button is enabled
 * only while a row is current.
 */
#include "Views/Preferences/InstalledApplicationChooser.h"

#include "Views/Shell/WindowPresenter.h"
#include "Utils/Images/AppIconProvider.h"
#include "Utils/Localization/L10n.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// Drops entries marked as not for display and those without an id or a name, then sorts by name,
// case aside. Numeric mode puts "Tool 2" before "Tool 10", and the stable sort leaves entries of
// equal name in the order given.
QList<DesktopEntryIndex::Entry> menuApplications(QList<DesktopEntryIndex::Entry> entries) {
    entries.removeIf([](const DesktopEntryIndex::Entry& e) { return e.noDisplay || e.id.isEmpty() || e.name.isEmpty(); });
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const auto& a, const auto& b) { return collator.compare(a.name, b.name) < 0; });
    return entries;
}
}  // namespace

InstalledApplicationChooser::InstalledApplicationChooser(QWidget* parent)
    : InstalledApplicationChooser(DesktopEntryIndex::shared().entries(), parent) {}

InstalledApplicationChooser::InstalledApplicationChooser(QList<DesktopEntryIndex::Entry> entries, QWidget* parent)
    : QDialog(parent), entries_(menuApplications(std::move(entries))) {
    setObjectName(QStringLiteral("InstalledApplicationChooser"));
    const L10n& l10n = L10n::shared();
    setWindowTitle(l10n.text(QStringLiteral("prefs.select_ignore_app")));
    resize(420, 460);
    WindowPresenter::fitToScreen(this);
    auto* layout = new QVBoxLayout(this);
    auto* description = new QLabel(l10n.text(QStringLiteral("prefs.select_ignore_app_desc")), this);
    description->setWordWrap(true);
    layout->addWidget(description);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("ApplicationSearch"));
    search_->setPlaceholderText(l10n.text(QStringLiteral("general.search")));
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ApplicationList"));
    list_->setIconSize(QSize(24, 24));
    list_->setUniformItemSizes(true);
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(this);
    add_ = buttons->addButton(l10n.text(QStringLiteral("prefs.add_app")), QDialogButtonBox::AcceptRole);
    add_->setObjectName(QStringLiteral("ApplicationChooserAdd"));
    buttons->addButton(l10n.text(QStringLiteral("general.cancel")), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { add_->setEnabled(row >= 0); });
    connect(search_, &QLineEdit::textChanged, this, &InstalledApplicationChooser::rebuild);
    // Needs the search field, the list and the add button, so the first fill comes after all three
    // exist.
    rebuild();
    search_->setFocus();
}

// Tests run from the strongest match to the weakest, so the first hit is the best rank. For an
// entry named "Text Tool" with the id "org.example.Editor", "editor" equals the last part of the
// id and gives 0, "edi" begins that part and gives 1, and "ample" merely occurs in the id and
// gives 2. An empty search ranks every entry 0.
int InstalledApplicationChooser::matchRank(const DesktopEntryIndex::Entry& entry, const QString& search) {
    const QString needle = search.trimmed();
    if (needle.isEmpty()) {
        return 0;
    }
    // An id without dots comes back whole, so its tail is the id itself.
    const QString idTail = entry.id.section(QLatin1Char('.'), -1);
    const auto same = [&needle](const QString& text) { return text.compare(needle, Qt::CaseInsensitive) == 0; };
    if (same(entry.name) || same(entry.id) || same(idTail) || same(entry.program)) {
        return 0;
    }
    if (entry.name.startsWith(needle, Qt::CaseInsensitive) || entry.id.startsWith(needle, Qt::CaseInsensitive) ||
        idTail.startsWith(needle, Qt::CaseInsensitive)) {
        return 1;
    }
    if (entry.name.contains(needle, Qt::CaseInsensitive) || entry.id.contains(needle, Qt::CaseInsensitive)) {
        return 2;
    }
    return -1;
}

QList<DesktopEntryIndex::Entry> InstalledApplicationChooser::filtered(const QList<DesktopEntryIndex::Entry>& entries,
                                                                      const QString& search) {
    if (search.trimmed().isEmpty()) {
        return entries;
    }
    // Best matches first, so that the preselected first row is the program
    // that was named: "xterm" picks XTerm, not LXTerminal, which merely
    // contains it. Within a rank the given (alphabetical) order stays.
    QList<std::pair<int, DesktopEntryIndex::Entry>> ranked;
    for (const DesktopEntryIndex::Entry& entry : entries) {
        if (const int rank = matchRank(entry, search); rank >= 0) {
            ranked.append({rank, entry});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<DesktopEntryIndex::Entry> result;
    result.reserve(ranked.size());
    for (auto& [rank, entry] : ranked) {
        // The entries in ranked are copies, so moving them out leaves the caller's list as it was.
        result.append(std::move(entry));
    }
    return result;
}

void InstalledApplicationChooser::rebuild() {
    list_->clear();
    const QImage placeholder = AppIconProvider::genericIcon();
    for (const DesktopEntryIndex::Entry& entry : filtered(entries_, search_->text())) {
        QImage icon = AppIconProvider::icon(entry.id);
        // Passing list_ as the parent appends the item and gives the list ownership; clear()
        // deletes it on the next rebuild.
        auto* item = new QListWidgetItem(QPixmap::fromImage(icon.isNull() ? placeholder : icon), entry.name, list_);
        item->setData(Qt::UserRole, entry.id);
        item->setToolTip(entry.id);
    }
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    // Set directly as well as by the signal: when the very first fill finds nothing, the current
    // row is -1 before and after, currentRowChanged is not emitted, and the button would stay
    // enabled.
    add_->setEnabled(list_->currentRow() >= 0);
}

// Reports the current row whatever the dialog's result, so a caller has to check for acceptance
// first. Should two entries share an id, the first in entries_ is returned.
std::optional<DesktopEntryIndex::Entry> InstalledApplicationChooser::selectedEntry() const {
    const QListWidgetItem* item = list_->currentItem();
    if (!item) {
        return std::nullopt;
    }
    const QString id = item->data(Qt::UserRole).toString();
    for (const DesktopEntryIndex::Entry& entry : entries_) {
        if (entry.id == id) {
            return entry;
        }
    }
    return std::nullopt;
}
