#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class ModelContainer;

// The developer windows by their identifiers ("debug", "database",
// "userdefaults", "cat-sprite-debug"). Nothing in the program opens them; this is how a
// developer's build or a test brings one up.
namespace DeveloperWindowScenes {
QWidget* make(const QString& id, std::shared_ptr<ModelContainer> container);
}
