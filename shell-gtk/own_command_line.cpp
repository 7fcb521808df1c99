/*
 * Splits this process's NUL-separated /proc/self/cmdline into one string per argument, the program
 * path first.
 */
#include "shell-gtk/own_command_line.h"

#include <fstream>
#include <iterator>

namespace veq::gtk {

std::vector<std::string> own_command_line() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  // An unreadable or empty file still gives one argument, so a first entry always exists.
  if (arguments.empty()) arguments.emplace_back("veq-meet");
  return arguments;
}

}  // namespace veq::gtk
