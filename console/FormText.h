// What the pages do with the texts a form posts.
#pragma once

#include <locale>
#include <string>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace Qmsy::CGI {

// The text without white space (the C locale's space class) at either end.
inline std::string trimmed(const std::string& text) {
    return boost::algorithm::trim_copy_if(text, boost::algorithm::is_space(std::locale::classic()));
}

}  // namespace Qmsy::CGI
