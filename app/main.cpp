/*
 * Passes the command line to runProgram and returns its exit code.
 */
#include "app/ProgramEntry.h"

int main(int argc, char* argv[]) { return vantorel::runProgram(argc, argv); }
