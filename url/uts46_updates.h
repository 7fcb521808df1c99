#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veq::url::detail {

// ICU 72, which Debian 12 ships, processes IDNA with the UTS #46 mapping table of Unicode 15.0.
// Later tables dropped the IDNA2003 compatibility exceptions: some code points that 15.0
// disallows are now mapped or ignored, and U+1E9E maps to "ß". Those rows are applied here, in
// front of ICU, whose own mapping leaves their results as they are. Code points that are valid
// only in later Unicode versions stay disallowed: ICU does not know them.

// The later mapping of one code point: its replacement ("" when ignored), or nothing when the
// row is the same in ICU's table.
std::optional<std::string_view> updated_uts46_mapping(char32_t code_point);

// `domain` (valid UTF-8) with the updated rows applied; nothing when none applies.
std::optional<std::string> apply_uts46_updates(std::string_view domain);

}  // namespace veq::url::detail
