// Starts a program and reports how long after its exec a colour first shows on the X screen.
//
//   veq-bench-paint-probe RRGGBB MIN_PIXELS TIMEOUT_S -- program [args...]
//
// Prints "pid <pid>" at once, then "painted <ms>" (or "timeout"), then stays the program's
// parent until its standard input closes, when it ends the program (TERM, then KILL).
// The screen is read only when something was drawn (DAMAGE events on the root window), and
// then through shared memory (MIT-SHM): polling instead kept the X server and a CPU busy and
// slowed the very start being timed. The time of a paint is when its damage arrived.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool near(unsigned a, unsigned b) { return (a > b ? a - b : b - a) <= 6; }

// Pixels of the 32-bit image within a small tolerance of the colour, counted up to `enough`.
long count_colour(const XImage* image, unsigned r, unsigned g, unsigned b, long enough) {
  long found = 0;
  for (int y = 0; y < image->height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
    for (int x = 0; x < image->width; ++x) {
      const std::uint32_t p = row[x];
      if (near((p >> 16) & 0xff, r) && near((p >> 8) & 0xff, g) && near(p & 0xff, b) &&
          ++found >= enough)
        return found;
    }
  }
  return found;
}

void end_child(pid_t child) {
  kill(child, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
    std::fprintf(stderr, "usage: %s RRGGBB MIN_PIXELS TIMEOUT_S -- program [args...]\n", argv[0]);
    return 2;
  }
  const unsigned long colour = std::strtoul(argv[1], nullptr, 16);
  const long min_pixels = std::strtol(argv[2], nullptr, 10);
  const double timeout_ms = std::strtod(argv[3], nullptr) * 1e3;

  Display* display = XOpenDisplay(nullptr);
  int damage_event = 0, damage_error = 0;
  if (!display || !XShmQueryExtension(display) ||
      !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "no X display with MIT-SHM and DAMAGE\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(
      display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
      ZPixmap, nullptr, &shm, static_cast<unsigned>(DisplayWidth(display, screen)),
      static_cast<unsigned>(DisplayHeight(display, screen)));
  if (!image || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "needs a 32-bit screen image\n");
    return 2;
  }
  shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height,
                     IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);  // goes away with the last detach
  // Drawing into any window is damage to the root window's contents.
  const Damage damage = XDamageCreate(display, root, XDamageReportNonEmpty);
  XSync(display, False);

  std::fflush(stdout);
  const double start = now_ms();
  const pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[5], argv + 5);
    std::perror("exec");
    _exit(127);
  }
  std::printf("pid %d\n", child);
  std::fflush(stdout);

  const unsigned r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff;
  bool painted = false;
  const int connection = ConnectionNumber(display);
  while (!painted && now_ms() - start < timeout_ms) {
    // Waits for damage; a slow periodic look as well, in case a path draws without reporting.
    if (!XPending(display)) {
      pollfd wait{connection, POLLIN, 0};
      poll(&wait, 1, 100);
    }
    const double woke = now_ms();
    bool damaged = false;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_event + XDamageNotify) damaged = true;
    }
    // Takes the damage and asks for the next (ReportNonEmpty reports once until subtracted).
    XDamageSubtract(display, damage, None, None);
    (void)damaged;
    XShmGetImage(display, root, image, 0, 0, AllPlanes);
    if (count_colour(image, r, g, b, min_pixels) >= min_pixels) {
      // The damage that woke this look came from the frame now on screen, or one before it.
      std::printf("painted %.3f\n", woke - start);
      painted = true;
      break;
    }
    if (waitpid(child, nullptr, WNOHANG) == child) {
      std::printf("exited\n");
      std::fflush(stdout);
      return 1;
    }
  }
  if (!painted) std::printf("timeout\n");
  std::fflush(stdout);
  XDamageDestroy(display, damage);
  XShmDetach(display, &shm);
  XCloseDisplay(display);

  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  end_child(child);
  return painted ? 0 : 1;
}
