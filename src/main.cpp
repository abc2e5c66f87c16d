// The pelu executable: everything lives in the core library.
#include "PeluApp.h"

int main(int argc, char** argv) { return PeluApp::run(argc, argv); }
