/*
 * Turns the user read reply into a display name and a level string. The level comes not from the
 * reply but from matching the user's login name against the administrators list in the local INI
 * settings.
 */
#include "client/cybozu/api/CybozuAPIUserInfoResponse.h"

#include "client/cybozu/detail/DomLookup.h"
#include "runtime/Constants.h"
#include "runtime/IniReader.h"
#include "store/PathResolver.h"

namespace Qmsy::API {

namespace {

const char* const ADMINISTRATORS = "ADMINISTRATORS";
const char* const LEVEL_ADMINISTRATOR = "1";
const char* const LEVEL_USER = "0";

}  // namespace

CybozuAPIUserInfoResponse::CybozuAPIUserInfoResponse() = default;

CybozuAPIUserInfoResponse::~CybozuAPIUserInfoResponse() = default;

bool CybozuAPIUserInfoResponse::isAdministrator(const Poco::XML::Node* user) {
    const std::string administrators =
        readIniValue(PathResolver::getPath(PathType::INI_FILE), Qmsy::SECTION_SETTINGS,
                     ADMINISTRATORS, std::string());
    if (administrators.empty()) {
        return false;
    }
    // The login name is converted so that both sides of the comparison are in MS932.
    const std::string loginName = toMs932(detail::attributeOf(user, "login_name"));
    std::string::size_type begin = 0;
    // Walks the comma-separated list piece by piece. The <= lets the piece after the last comma be
    // tested, and begin = end + 1 passing the size ends the loop. For example, "a,,b" tests "a",
    // "", and "b".
    while (begin <= administrators.size()) {
        std::string::size_type end = administrators.find(',', begin);
        if (end == std::string::npos) {
            end = administrators.size();
        }
        const std::string piece = administrators.substr(begin, end - begin);
        // Empty pieces from doubled or trailing commas are skipped, so they never match an empty
        // login name.
        if (!piece.empty() && piece == loginName) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

bool CybozuAPIUserInfoResponse::parse(Poco::XML::Node* body) {
    const Poco::XML::Element* user =
        detail::elementAt(body, "base:BaseGetUsersByIdResponse/returns/user");
    if (user == nullptr) {
        return false;
    }
    name_ = detail::attributeOf(user, "name");
    level_ = isAdministrator(user) ? LEVEL_ADMINISTRATOR : LEVEL_USER;
    return true;
}

}  // namespace Qmsy::API
