#pragma once

#include <string>

namespace veq::gio {

// Makes the folder (with its parents) when it is missing and narrows it to the user alone
// (0700), whatever the umask and whatever mode an earlier version left. Refuses, and changes
// nothing of, a symbolic link in its place, a folder another user owns, or anything that is not
// a folder; fails where the mode cannot be narrowed. True when the folder is the user's alone.
bool make_private_folder(const std::string& path);

// The file, made or narrowed to the user alone (0600) before a library opens it, so that it
// starts as the user's alone. A link in its place is not followed.
bool make_private_file(const std::string& path);

}  // namespace veq::gio
