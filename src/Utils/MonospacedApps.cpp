/*
 * Joins the names of all TextApps programs into one list, built on first use and kept, and looks
 * source identifiers up in it.
 */
#include "Utils/MonospacedApps.h"

#include "Utils/TextApps.h"

namespace MonospacedApps {

const QStringList& apps() {
    static const QStringList list = [] {
        QStringList names;
        for (const TextApps::Program& program : TextApps::programs()) {
            names += program.names;
        }
        return names;
    }();
    return list;
}

bool contains(const std::optional<QString>& sourceAppId) {
    const QString id = sourceAppId.value_or(QString());
    // An absent identifier arrives here as empty.
    return !id.isEmpty() && apps().contains(id, Qt::CaseSensitive);
}

}  // namespace MonospacedApps
