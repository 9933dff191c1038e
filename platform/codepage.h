// Turning file-system bytes into text to show. Names are kept as bytes everywhere; only the
// display decodes them: as UTF-8 where they are valid UTF-8, otherwise as code page 932 (old
// Japanese archives unpacked on Linux keep their names in it).
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool IsValidUtf8(std::string_view bytes);

// Code page 932 bytes as UTF-8. A byte that is not part of any character of the code page shows
// as U+FFFD and decoding goes on after it.
std::string DecodeCp932(std::string_view bytes);

// The UTF-8 text to show for file-system bytes, or for a text that holds such bytes (a message
// naming a file). Decoded run by run: the bytes are split at ASCII bytes into runs of others, a
// run that is valid UTF-8 stays as it is, and any other run is code page 932, taking whole
// characters, so that a trail byte in the ASCII range ("\\", letters) stays with its lead byte.
// A folder named in UTF-8 holding a file named in code page 932 thus shows both right. Text that
// is valid UTF-8 as a whole comes back unchanged, so decoding twice changes nothing.
std::string DisplayName(std::string_view bytes);

} // namespace platform
