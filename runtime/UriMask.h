// URIs written to the log without the credentials they may carry.
#pragma once

#include <string>

// `uri` with the user information of its authority (everything up to the last "@" before
// the first "/", "?" or "#" after "://") replaced by `mask`; a URI without "://" is taken as
// an authority from its first byte. A URI without such an "@" comes back unchanged.
std::string maskUserInfo(const std::string& uri, const std::string& mask);
