#pragma once

// The application entry: builds the application object and runs it.
class PeluApp {
public:
    static int run(int argc, char** argv);
};
