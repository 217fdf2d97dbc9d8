/*
 * Hands the command line over and returns the result as exit code.
 */
#include "app/brisolo_main.h"

int main(int argc, char** argv) { return brisolo::Main(argc, argv); }
