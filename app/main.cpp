#include "app/run.h"

int main() {
  veq::app::run();
  return 0;
}
