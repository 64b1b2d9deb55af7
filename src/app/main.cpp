/*
 * Creates the platform application from the command-line arguments and returns the program's exit
 * code.
 */
#include "app/Program.h"

int main(int argc, char** argv) {
    vadoveru::platform::Application application(argc, argv);
    return vadoveru::app::RunProgram(application);
}
