// The pelu executable: everything lives in the core library.
#include "PeluApp.h"

// A session may stop Pelu the moment it has launched it: the signals are
// caught before the program's own static objects are built.
[[gnu::constructor(101)]] static void catchTerminationSignalsEarly() { PeluApp::catchTerminationSignals(); }

int main(int argc, char** argv) { return PeluApp::run(argc, argv); }
