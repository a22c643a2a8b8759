// The directory operations: login lookup, user information, users, user counts and pages,
// organisations.
#include <algorithm>

#include "client/cybozu/CybozuAPIClient.h"
#include "client/cybozu/CybozuAPILogger.h"
#include "client/cybozu/api/CybozuAPIAuthRequest.h"
#include "client/cybozu/api/CybozuAPIAuthResponse.h"
#include "client/cybozu/api/CybozuAPIGroupsInfoRequest.h"
#include "client/cybozu/api/CybozuAPIGroupsInfoResponse.h"
#include "client/cybozu/api/CybozuAPIUserInfoRequest.h"
#include "client/cybozu/api/CybozuAPIUserInfoResponse.h"
#include "client/cybozu/api/CybozuAPIUsersCountRequest.h"
#include "client/cybozu/api/CybozuAPIUsersCountResponse.h"
#include "client/cybozu/api/CybozuAPIUsersInfoRequest.h"
#include "client/cybozu/api/CybozuAPIUsersInfoResponse.h"
#include "client/cybozu/api/CybozuAPIVersionsCommonRequest.h"
#include "client/cybozu/api/CybozuAPIVersionsCommonResponse.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "net/LogLine.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::HvTGroup;
using Qmsy::Entity::HvTUser;

using Outbound::LOG_ONLY;
using Outbound::OperationTexts;
using Outbound::RAISE;

// The service number given to every versions request that listEvery sends.
constexpr int BASE_SERVICE = 0;

// The group a count of `groupId` lists: every user for "" as for "all".
std::string countedGroup(const std::string& groupId) {
    // Maps "" to GROUP_ID_ALL, so counts of "" and of GROUP_ID_ALL share one cache entry in
    // getUsers.
    return groupId.empty() ? HvTAPIConstants::GROUP_ID_ALL : groupId;
}

// Shared by getUserInfo and loadUserInfo, and built once, on first use.
const OperationTexts& userInfoTexts() {
    static const OperationTexts TEXTS =
        Outbound::operationTexts("▼ユーザ情報取得API問い合せ開始", "▲ユーザ情報取得API問い合せ終了",
                                 "ユーザ情報取得API問い合わせ");
    return TEXTS;
}

// Shared by getAllUsers and getUsers.
const OperationTexts& userListTexts() {
    static const OperationTexts TEXTS = Outbound::operationTexts(
        "▼ユーザ一覧情報取得API問い合せ開始", "▲ユーザ一覧情報取得API問い合せ終了",
        "ユーザ一覧情報取得API問い合わせ");
    return TEXTS;
}

}  // namespace

// Two requests under one logger. The versions request collects the ids of `item` and throws on
// failure (RAISE), so the second request never goes out without ids. The second request fetches
// those ids, and only it writes the success line.
template <class Request, class Response>
void CybozuAPIClient::listEvery(const HvTUser& user, const OperationTexts& texts,
                                const std::string& versionsAction, const std::string& item,
                                Response& response) {
    CybozuAPILogger logger(user, texts);
    CybozuAPIVersionsCommonRequest versions(user, BASE_SERVICE, versionsAction);
    CybozuAPIVersionsCommonResponse ids(item, "id");
    call(logger, versions, ids, NO_WAIT, RAISE);
    Request request(user, ids.getIds());
    callReported(logger, request, response, NO_WAIT, RAISE);
}

// The user's id is set only when authentication succeeds. A failure is logged, not thrown, and the
// user is left unchanged.
bool CybozuAPIClient::authenticate(HvTUser& user) {
    static const OperationTexts TEXTS = Outbound::operationTexts(
        "▼ユーザ認証API問い合せ開始", "▲ユーザ認証API問い合せ終了", "ユーザ認証API問い合わせ");
    CybozuAPILogger logger(user, TEXTS);
    CybozuAPIAuthRequest request(user);
    CybozuAPIAuthResponse response;
    if (!callReported(logger, request, response, WAIT, LOG_ONLY)) {
        return false;
    }
    user.setId(response.getUserId());
    return true;
}

// Asks, with `user`'s credentials, about another user. The result carries only a name and a level,
// and a failed call throws.
HvTUser CybozuAPIClient::getUserInfo(const HvTUser& user, int32_t userId) {
    const OperationTexts& texts = userInfoTexts();
    HvTUser result;
    CybozuAPILogger logger(user, texts);
    CybozuAPIUserInfoRequest request(user, std::to_string(userId));
    CybozuAPIUserInfoResponse response;
    callReported(logger, request, response, WAIT, RAISE);
    result.setName(response.getName());
    result.setLevel(response.getLevel());
    return result;
}

// Fills in `user` itself. On failure it returns false and leaves the user untouched.
bool CybozuAPIClient::loadUserInfo(HvTUser& user) {
    const OperationTexts& texts = userInfoTexts();
    CybozuAPILogger logger(user, texts);
    CybozuAPIUserInfoRequest request(user, user.getId());
    CybozuAPIUserInfoResponse response;
    if (!callReported(logger, request, response, WAIT, LOG_ONLY)) {
        return false;
    }
    user.setName(response.getName());
    user.setLevel(response.getLevel());
    return true;
}

std::vector<HvTUser> CybozuAPIClient::getAllUsers(const HvTUser& user) {
    const OperationTexts& texts = userListTexts();
    CybozuAPIUsersInfoResponse response;
    listEvery<CybozuAPIUsersInfoRequest>(user, texts, "BaseGetUserVersions", "user_item", response);
    return response.getUsers();
}

std::vector<HvTGroup> CybozuAPIClient::getGroups(const HvTUser& user) {
    static const OperationTexts TEXTS =
        Outbound::operationTexts("▼組織情報取得API問い合せ開始", "▲組織情報取得API問い合せ終了",
                                 "組織情報取得API問い合わせ");
    CybozuAPIGroupsInfoResponse response;
    listEvery<CybozuAPIGroupsInfoRequest>(user, TEXTS, "BaseGetOrganizationVersions",
                                          "organization_item", response);
    return response.getGroups();
}

// Turns countUsers' -1 into 0, so a failed count looks the same as an empty group to the caller.
int32_t CybozuAPIClient::getUsersCount(const HvTUser& user, const std::string& groupId) {
    return std::max(countUsers(user, groupId), 0);
}

int32_t CybozuAPIClient::countUsers(const HvTUser& user, const std::string& groupId) {
    // The success text is a format that takes the count. It is set up once, in this lambda.
    static const OperationTexts TEXTS = [] {
        OperationTexts texts = Outbound::operationTexts("▼ユーザ件数取得API問い合せ開始",
                                                        "▲ユーザ件数取得API問い合せ終了",
                                                        "ユーザ件数取得API問い合わせ");
        texts.success = toMs932("ユーザ件数取得API問い合わせが成功 件数：%d");
        return texts;
    }();
    CybozuAPILogger logger(user, TEXTS);
    CybozuAPIUsersCountRequest request(user, groupId);
    CybozuAPIUsersCountResponse response;
    if (!call(logger, request, response, NO_WAIT, LOG_ONLY)) {
        // callAPI has already cleared the cached group, so nothing is cached after a failed count.
        return -1;
    }
    // For an ordinary group, the ids the count reply lists are cached together with the group.
    if (groupId != HvTAPIConstants::GROUP_ID_INDEPENDENT) {
        cachedGroupId_ = countedGroup(groupId);
        cachedUserIds_ = response.getIds();
        logger.success(formatLine(TEXTS.success, response.getCount()));
        return response.getCount();
    }

    // The users in no organisation: every user's element, without an organisation.
    CybozuAPIUsersInfoRequest usersRequest(user, response.getIds());
    CybozuAPIUsersInfoResponse users;
    if (!call(logger, usersRequest, users, NO_WAIT, LOG_ONLY)) {
        return -1;
    }
    std::vector<std::string> kept;
    for (const HvTUser& each : users.getUsers()) {
        if (!each.hasOrganization()) {
            kept.push_back(each.getId());
        }
    }
    // Set only after the second call, because that call went through callAPI and cleared the cache
    // again.
    cachedGroupId_ = countedGroup(groupId);
    cachedUserIds_ = kept;
    const auto count = static_cast<int32_t>(kept.size());
    logger.success(formatLine(TEXTS.success, count));
    return count;
}

std::vector<HvTUser> CybozuAPIClient::getUsers(const HvTUser& user, const std::string& groupId,
                                               uint32_t offset, int32_t count) {
    static const std::string COUNT_FAILED = toMs932("ユーザ件数取得API問い合わせが失敗");
    const OperationTexts& texts = userListTexts();
    // The cached ids are another group's, or none, when the count fails.
    const bool counted = cachedGroupId_ == countedGroup(groupId) || countUsers(user, groupId) >= 0;
    CybozuAPILogger logger(user, texts);
    // A failed count is reported through the user-list texts' failure format, with RAISE.
    if (!counted) {
        logger.failure(formatLine(texts.failure, COUNT_FAILED), RAISE);
    }
    const std::size_t cached = cachedUserIds_.size();
    // An offset at or past the end, or a count of zero or less, returns an empty list without
    // sending anything.
    if (offset >= cached || count <= 0) {
        return std::vector<HvTUser>();
    }
    // The offset is widened to size_t before count is added. Example: 5 cached ids with offset 3
    // and count 10 give last = min(5, 13) = 5, so the page holds ids 3 and 4.
    const std::size_t last = std::min<std::size_t>(cached, std::size_t{offset} + count);
    const std::vector<std::string> page(cachedUserIds_.begin() + offset,
                                        cachedUserIds_.begin() + static_cast<std::ptrdiff_t>(last));
    CybozuAPIUsersInfoRequest request(user, page);
    CybozuAPIUsersInfoResponse response;
    // This request also goes through callAPI, which clears the cached group. The next getUsers
    // call therefore counts again before paging.
    callReported(logger, request, response, NO_WAIT, RAISE);
    return response.getUsers();
}

}  // namespace Qmsy::API
