/*
 * Plays the relay's side of the cipher for the console's OAuth tests and seeds the calendar
 * accounts they authorise. tokenOf enciphers a JSON text with the relay key and Base64-encodes it.
 * callbackOf undoes the same steps on the state of a relay URL, and both pass false as the cipher
 * flag so the two directions match. The seeding functions save a users row through the user
 * service and return what the service reads back.
 */
#include "tests/console/OAuthTestSupport.h"

#include <algorithm>

#include "console/CgiRequest.h"
#include "runtime/Cipher.h"
#include "store/ServiceManager.h"
#include "store/User.h"
#include "store/UserService.h"

using Qmsy::base64Decode;
using Qmsy::base64Encode;
using Qmsy::decryptString;
using Qmsy::encryptString;

namespace QmsyTest {

const char* const RELAY_KEY = "k3Y-0f_theRelay!";
const char* const RELAY_URL = "http://relay.test:8081";

std::string relaySettings() {
    return std::string("OAUTH_RELAY_URL=") + RELAY_URL + "\nOAUTH_RELAY_KEY=" + RELAY_KEY + "\n";
}

std::string tokenOf(const std::string& json, const std::string& key) {
    std::string text = base64Encode(encryptString(json, key, false));
    // Every newline the encoder put in is dropped, which leaves the single-line token that a query
    // carries.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

std::string callbackOf(const std::string& relayUrl, const std::string& key) {
    const std::string marker = "?state=";
    const std::size_t at = relayUrl.find(marker);
    if (at == std::string::npos) {
        return std::string();
    }
    // The state is everything after the first "?state=", so a parameter that followed it would be
    // read as part of the state.
    const std::string state = Qmsy::CGI::CgiRequest::urlDecode(relayUrl.substr(at + marker.size()));
    return decryptString(base64Decode(state), key, false);
}

std::string tokenJson(int n) {
    const std::string number = std::to_string(n);
    return R"({"access_token":"ya29.access-)" + number +
           R"(","expires_in":3600,"token_type":"Bearer","refresh_token":"1//refresh-)" + number +
           R"("})";
}

std::shared_ptr<Qmsy::DB::User> seedCalendarAccount(int32_t usersId, int32_t authType) {
    Qmsy::Service::UserService& service =
        Qmsy::Service::ServiceManager::getInstance().getUserService();
    Qmsy::DB::User row;
    row.setStatus(Qmsy::DB::User::STATUS_CURRENT);
    row.setUsersId(usersId);
    row.setCalendarUrl("https://dav.example.test/cal/");
    row.setCalendarId("dav-user");
    row.setCalendarPassword("dav-pass");
    row.setCalendarAuthType(authType);
    service.saveUser(row);
    // The row is read back rather than returned as built, so tests see the values the service
    // actually stored.
    return service.findUser(usersId);
}

const char* const GOOGLE_CALENDAR_ID = "taro@example.com";

std::shared_ptr<Qmsy::DB::User> seedGoogleAccount(int32_t usersId) {
    // The row is saved a second time so that the stored account carries the calendar target, and
    // the same object is returned.
    const std::shared_ptr<Qmsy::DB::User> row = seedCalendarAccount(usersId);
    row->setGoogleCalendarId(GOOGLE_CALENDAR_ID);
    Qmsy::Service::ServiceManager::getInstance().getUserService().saveUser(*row);
    return row;
}

}  // namespace QmsyTest
