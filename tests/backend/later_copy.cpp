// A later copy for the hand-over tests: registers the single-instance service and hands over
// to a running copy of the application named by its first argument. Ends with 99 when no copy
// took the hand-over, so the test sees that the call came back.
#include <string_view>

#include "shell/builder.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  veq::shell::Builder builder;
  builder.single_instance([](auto&&...) {});
  builder.hand_over_to_running_copy(argv[1]);
  return 99;
}
