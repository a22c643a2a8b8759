#include "console/CgiResponse.h"

namespace Qmsy::CGI {

namespace {

// Addresses in the console's links carry secrets (the option menu's password, later the
// relay's token): no page is kept by a cache or named to another site as the referrer.
constexpr char FIXED_HEADERS[] = "Referrer-Policy: no-referrer\nCache-Control: no-store\n";

}  // namespace

void CgiResponse::addHeader(const std::string& line) {
    header_ += line;
    header_ += '\n';
}

void CgiResponse::write(std::ostream& out) const {
    out << FIXED_HEADERS << header_ << '\n' << body_ << '\n';
    out.flush();
}

}  // namespace Qmsy::CGI
