/*
 * Lists one group's groupware users a page at a time, with a switch per user to enable or disable
 * them. execute reads the answer type, page number, page size and group, then loads the total and
 * the page's users into statusManager_. On a POST it also applies the posted switches. assignInput
 * renders the page as HTML and toJSON as JSON. Both use statusLabel and the pager, and the group
 * list is cached in the login session.
 */
#include "console/pages/AdminUserList.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "client/tamber/entity/HvTGroup.h"
#include "console/CGI.h"
#include "console/CgiAPIClient.h"
#include "console/CgiRequest.h"
#include "console/LoginUser.h"
#include "console/Messages.h"
#include "console/PageOutput.h"
#include "console/PageTable.h"
#include "console/Pager.h"
#include "console/Templates.h"
#include "runtime/DecimalText.h"
#include "runtime/JsonText.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "runtime/PercentEncoding.h"
#include "store/ServiceManager.h"
#include "store/SettingsAccessor.h"
#include "store/UserService.h"
#include "store/Users.h"

namespace Qmsy::CGI::Page {

namespace {

constexpr char GROUP_ID_ALL[] = "all";
constexpr char GROUP_ID_INDEPENDENT[] = "0";
constexpr int32_t REQUEST_ENABLE = 10;
constexpr int32_t REQUEST_DISABLE = 0;

// The UTF-8 `text` as a JSON string in MS932, quotes included.
std::string jsonUtf8String(const std::string& text) {
    // The text is escaped for JSON first, then converted to MS932, and the quotes are added around
    // the result.
    return "\"" + toMs932(escapeJsonText(text)) + "\"";
}

// The number of a switch's name "status_<digits>"; false for any other name.
bool switchNumber(const std::string& name, std::string& digits) {
    const std::string prefix = AdminUserList::STATUS_PREFIX;
    // The name must start with the prefix and have at least one character after it. Then all of
    // the rest must be digits: the prefix plus "42" gives "42", while the bare prefix or the
    // prefix plus "4a" is refused.
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) {
        return false;
    }
    digits = name.substr(prefix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isActive(const DB::Users& row) {
    // A row with id 0 counts as inactive whatever its enabled flag says.
    return row.getId() != 0 && row.isEnabled();
}

}  // namespace

AdminUserList::AdminUserList() : FormPage("AdminUserList") {}

void AdminUserList::execute() {
    Logger::trace("AdminUserList::execute()");
    readAnswerType();
    pageNo_ = readPageNo();
    Logger::debug("page_no : " + std::to_string(pageNo_));
    pageShowNum_ = pageSize();
    // In 64 bits and kept within the groupware client's int offsets: any page number is safe.
    const int64_t offset = std::min<int64_t>(static_cast<int64_t>(pageShowNum_) * (pageNo_ - 1),
                                             std::numeric_limits<int32_t>::max());
    groupId_ = readGroupId();
    Logger::debug("gid : " + Logger::shorten(groupId_));
    loadUsers(static_cast<int32_t>(offset), pageShowNum_);
    if (isGet()) {
        setMode(MODE_INPUT);
    } else if (isPost()) {
        // The mode becomes complete only when runGuarded reports success; otherwise the mode set
        // before stays.
        if (runGuarded([this] { applyStatuses(); })) {
            setMode(MODE_COMPLETE);
        }
    }
}

int32_t AdminUserList::readPageNo() const {
    const std::string text =
        isPost() ? request_->getPostParam(PARAM_PAGE_NO) : request_->getGetParam(PARAM_PAGE_NO);
    int32_t pageNo = 1;
    std::string failure;
    // Empty gives 1, and an unreadable text is logged and gives 1. max then raises 0 or a
    // negative, such as "-5", to 1.
    if (!text.empty() && !readSignedDigits(text, pageNo, failure)) {
        Logger::debug("page_no param is invalid. : " + Logger::shorten(text) + " " + failure);
        pageNo = 1;
    }
    return std::max(pageNo, 1);
}

int32_t AdminUserList::pageSize() {
    return SettingsAccessor().getInt(KEY_ADMIN_USER_LIST_PAGE_SHOW_NUM, DEFAULT_PAGE_SIZE, 1);
}

std::string AdminUserList::readGroupId() const {
    const std::string groupId =
        isPost() ? request_->getPostParam(PARAM_GROUP_ID) : request_->getGetParam(PARAM_GROUP_ID);
    // A missing group id selects all users.
    return groupId.empty() ? GROUP_ID_ALL : groupId;
}

void AdminUserList::loadUsers(int32_t offset, int32_t count) {
    const std::shared_ptr<CgiAPIClient> client = createCgiAPIClient();
    client->setAccountFromLogin(cgi_->getLoginUser());
    userCount_ = client->getUsersCount(groupId_);
    statusManager_.registerUsers(client->getUsers(groupId_, offset, count));
    Logger::debug("total user: " + std::to_string(userCount_));
}

std::map<int32_t, int32_t> AdminUserList::readStatuses() const {
    std::map<int32_t, int32_t> statuses;
    for (const auto& [name, value] : request_->getPostParams()) {
        std::string digits;
        if (!switchNumber(name, digits)) {
            continue;
        }
        int32_t hvUserId = 0;
        std::string failure;
        // The name holds only digits here, so the read fails only on overflow, such as the prefix
        // plus "99999999999". That switch is skipped, not refused.
        if (!readSignedDigits(digits, hvUserId, failure)) {
            Logger::warn("switch of a user number beyond the int range is skipped: " +
                         Logger::shorten(name));
            continue;
        }
        // The posted value must equal STATUS_ACTIVE exactly to enable; any other value, the empty
        // one included, disables. emplace keeps the first entry, so when the prefix plus "7" and
        // the prefix plus "07" both read as 7, the later one is ignored.
        statuses.emplace(hvUserId, value == STATUS_ACTIVE ? REQUEST_ENABLE : REQUEST_DISABLE);
        Logger::debug("HvUserId: " + std::to_string(hvUserId) +
                      ", Status: " + Logger::shorten(value));
    }
    return statuses;
}

void AdminUserList::applyStatuses() {
    statusManager_.applyStatuses(readStatuses());
}

std::string AdminUserList::statusLabel(const DB::Users& row) {
    if (!isActive(row)) {
        return Message::USER_LIST_DISABLED;
    }
    // An inactive row is disabled. Otherwise a status at or above sync-on reads as syncing, any
    // lower one as stopped, and the running suffix is added while the user holds any lock.
    std::string label = row.getStatus() >= DB::Users::STATUS_SYNC_ON ? Message::USER_LIST_SYNC_ON
                                                                     : Message::USER_LIST_STOPPED;
    if (getUserService().isLocked(row.getId(), Service::UserService::LOCK_ANY)) {
        label += Message::USER_LIST_RUNNING_SUFFIX;
    }
    return label;
}

int32_t AdminUserList::pageCount() const {
    if (userCount_ < 1) {
        return 1;
    }
    // Rounds up: 41 users at 20 per page give (40 / 20) + 1 = 3 pages, and no users still give 1
    // page.
    return (userCount_ - 1) / pageShowNum_ + 1;
}

std::string AdminUserList::pagerHtml() const {
    return UserListPager().render(groupId_, pageNo_, pageCount());
}

std::string AdminUserList::toJSON() const {
    std::string users;
    for (const DB::Users& row : statusManager_.getUsers()) {
        const bool active = isActive(row);
        if (!users.empty()) {
            users += ',';
        }
        // Numbers are written as quoted strings. User ids and names pass through jsonUtf8String
        // for MS932, while the status label and pager go through jsonString.
        users += "{\"hvUserId\":\"" + std::to_string(row.getHvUserId()) + "\",\"no\":\"" +
                 std::to_string(row.getId()) + "\",\"status\":" + jsonString(statusLabel(row)) +
                 ",\"userId\":" + jsonUtf8String(row.getUserId()) +
                 ",\"userName\":" + jsonUtf8String(row.getUserName()) + ",\"activeChecked\":\"" +
                 (active ? MarkerValue::CHECKED : "") + "\",\"deactiveChecked\":\"" +
                 (active ? "" : MarkerValue::CHECKED) + "\"}";
    }
    // After a refused change the list comes with the JSON error object's members.
    std::string json = hasMessage() ? "{\"status\":\"error\"," : "{";
    json += "\"userCount\":\"" + std::to_string(userCount_) + "\",\"users\":[" + users +
            "],\"pager\":" + jsonString(pagerHtml());
    if (hasMessage()) {
        json += ",\"message\":" + jsonString(getMessage());
    }
    return json + "}";
}

std::string AdminUserList::jsonAnswer() const {
    return toJSON();
}

std::string AdminUserList::loadGroupInfo() {
    LoginUser& loginUser = cgi_->getLoginUser();
    // Only an HTML GET reads the groups anew. A JSON request or a POST reuses the session's copy
    // when there is one.
    const bool readAnew = isGet() && getType() != "json";
    if (!readAnew && loginUser.hasSessionValue(GROUP_INFO_KEY)) {
        return loginUser.getSessionValue(GROUP_INFO_KEY);
    }
    std::vector<Entity::HvTGroup> groups;
    {
        // The client exists only for the group fetch, before the session is written.
        const std::shared_ptr<CgiAPIClient> client = createCgiAPIClient();
        client->setAccountFromLogin(loginUser);
        groups = client->getGroups();
    }
    Logger::debug("total group: " + std::to_string(groups.size()));
    std::string info = "[";
    // The groups' own JSON texts are joined into an array; no groups give "[]".
    for (std::size_t i = 0; i < groups.size(); ++i) {
        info += (i == 0 ? "" : ",") + groups[i].toJSON();
    }
    info += "]";
    // The fresh list is stored and the session saved, so later JSON or POST requests can skip the
    // fetch.
    loginUser.setSessionValue(GROUP_INFO_KEY, info);
    loginUser.saveSession();
    Logger::debug("groupInfo: " + Logger::shorten(info));
    return info;
}

void AdminUserList::assignInput(const std::shared_ptr<PageContents>& contents) {
    contents->setTemplate(Template::ADMIN_USER_LIST);
    Logger::debug(std::string("output template: ") + Template::ADMIN_USER_LIST);
    for (const DB::Users& row : statusManager_.getUsers()) {
        const bool active = isActive(row);
        contents->addSectionRow(Marker::USERS_COLUMN,
                                {{Marker::HV_USER_ID, std::to_string(row.getHvUserId())},
                                 {Marker::NO, std::to_string(row.getId())},
                                 {Marker::STATUS, statusLabel(row)},
                                 {Marker::USER_NAME, toMs932(row.getUserName())},
                                 {Marker::ACTIVE_CHECKED, active ? MarkerValue::CHECKED : ""},
                                 {Marker::DEACTIVE_CHECKED, active ? "" : MarkerValue::CHECKED}});
    }
    contents->setValue(Marker::GROUP_INFO, loadGroupInfo());
    contents->setValue(Marker::PAGER, pagerHtml());
    contents->setValue(Marker::PAGE_NO, std::to_string(pageNo_));
    contents->setValue(Marker::USER_COUNT, std::to_string(userCount_));
    contents->setValue(Marker::GROUP_ID, groupId_);
    contents->setValue(Marker::GROUP_ID_ALL, GROUP_ID_ALL);
    contents->setValue(Marker::GROUP_ID_INDEPENDENT, GROUP_ID_INDEPENDENT);
}

std::string AdminUserList::backPage() const {
    return PageCode::ADMIN_USER_LIST;
}

std::string AdminUserList::otherParams() const {
    // The group id comes from the request and is percent-encoded, so its characters cannot add
    // parameters to the back link. The page number keeps the administrator on the same page.
    return "&" + std::string(PARAM_GROUP_ID) + "=" + percentEncoded(groupId_) + "&" +
           PARAM_PAGE_NO + "=" + std::to_string(pageNo_);
}

std::string AdminUserList::completionNotice() const {
    return Message::UPDATE_COMPLETED;
}

Service::UserService& AdminUserList::getUserService() {
    // The service comes from the ServiceManager singleton and is looked up on each call.
    return Service::ServiceManager::getInstance().getUserService();
}

}  // namespace Qmsy::CGI::Page
