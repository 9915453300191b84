/*
 * Hands the command line to testprograms::run and exits with its result.
 */
#include "support/TestPrograms.h"

int main(int argc, char** argv) { return testprograms::run(argc, argv); }
