#pragma once

// The application's shared GL context, as the web engine module expects it.
namespace WebEngineShareContext {

// Gives the application a shared GL context that is never created. The web
// engine's library looks for one as it is loaded and, without it, warns that
// Qt::AA_ShareOpenGLContexts should have been set before the application
// object; that attribute makes Qt create a real context at start, with the
// whole GL driver, for a process that may never show a page. The engine's
// views draw with Qt Quick's software renderer and never use the context.
// Call on the GUI thread once the application object exists, before the
// module loads.
void provide();

}  // namespace WebEngineShareContext
