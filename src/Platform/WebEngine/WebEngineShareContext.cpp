/*
 * Installs a QOpenGLContext on which create() is not called, unless a global share context is
 * already set, so a second call changes nothing.
 */
#include "Platform/WebEngine/WebEngineShareContext.h"

#include <QOpenGLContext>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace WebEngineShareContext {

void provide() {
    if (QOpenGLContext::globalShareContext()) {
        return;
    }
    static QOpenGLContext* const neverCreated = new QOpenGLContext;  // lives for the whole process
    qt_gl_set_global_share_context(neverCreated);
}

}  // namespace WebEngineShareContext
