#pragma once

#include <QByteArray>
#include <QString>

namespace pelutest {

// A sanitizer's report from a program that loads modules of its own while it
// runs shows their frames without names (`#3 <null> <null> (pelu_web.so+0x18f93)`):
// GCC's sanitizer runtimes read the symbols of the libraries that are loaded
// when they first describe a report, and never again. Names such frames of
// the modules found in `moduleDir` from the module files (addr2line), as
// `#3 function file:line (pelu_web.so+0x18f93)`; the rest of `log` is left as
// it is.
QByteArray nameModuleFrames(const QByteArray& log, const QString& moduleDir);

}  // namespace pelutest
