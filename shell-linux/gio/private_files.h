#pragma once

#include <string>

namespace veq::gio {

// The folder, made or narrowed to the user alone (0700): a folder an earlier version left open
// to others is closed, whatever the umask. False when it cannot be made the user's alone.
bool make_private_folder(const std::string& path);

// The file, made or narrowed to the user alone (0600) before a library opens it, so that it
// starts as the user's alone. A link in its place is not followed.
bool make_private_file(const std::string& path);

}  // namespace veq::gio
