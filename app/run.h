#pragma once

namespace veq::app {

// Assembles the application and gives the main thread to its event loop. Returns only if the
// loop ends without ending the process.
void run();

}  // namespace veq::app
