#include "console/CgiResponse.h"

namespace Qmsy::CGI {

void CgiResponse::addHeader(const std::string& line) {
    header_ += line;
    header_ += '\n';
}

void CgiResponse::write(std::ostream& out) const {
    out << header_ << '\n' << body_ << '\n';
    out.flush();
}

}  // namespace Qmsy::CGI
