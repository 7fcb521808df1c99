// A later copy for the starter's tests: starts as the program does, for the application named by
// its first argument and with the module at its second.
#include "starter/start.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  return veq_start(argv[1], argv[2], argc, argv);
}
