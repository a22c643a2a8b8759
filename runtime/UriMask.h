// URIs written to the log without the credentials they may carry.
#pragma once

#include <string>

namespace Qmsy {

// `uri` with everything from the start of its authority up to its last "@" replaced by `mask`;
// a URI without "@" there comes back unchanged. The authority starts after "://" when that
// ends a scheme (a letter, then letters, digits, "+", "-" or ".") standing before the first
// "@" and the first "/" of the text; otherwise at the first byte, so a text without a scheme
// ("u:secret@host/?next=http://y") is masked from its start. The user information ends at the
// authority's last "@", and a password may hold any character, "/", "?", "#" and "@"
// included: so the mask reaches the last "@" of the whole text, which a path, query or
// fragment holding an "@" costs the part of it before that "@".
std::string maskUserInfo(const std::string& uri, const std::string& mask);

}  // namespace Qmsy
