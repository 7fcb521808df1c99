#pragma once

namespace veq::gio {

// On a machine without a GPU, sets a library's environment switch for as long as it lives: GL is
// then only ever drawn in software and the program draws without it, so the libraries need not
// prepare GL (nor load a GL driver) for it. A library reads such a switch once, during the one
// call on the main thread that it is made around (opening the display, making the web context,
// making Qt's application object); it is taken away right after, so the engine's later processes
// and the programs the shell starts (a browser) never inherit it. A value the user gave is theirs
// and is left alone.
class NoGpuSwitch {
 public:
  NoGpuSwitch(const char* name, const char* value);
  ~NoGpuSwitch();
  NoGpuSwitch(const NoGpuSwitch&) = delete;
  NoGpuSwitch& operator=(const NoGpuSwitch&) = delete;

 private:
  const char* given_ = nullptr;  // the switch's name, when this one set it
};

}  // namespace veq::gio
