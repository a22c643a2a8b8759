// The client's directory operations: the group tree, user listings, user counts and user
// information.
#include <Poco/Exception.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIGroupsInfoRequest.h"
#include "client/tamber/api/HvTAPIGroupsInfoResponse.h"
#include "client/tamber/api/HvTAPIUserInfoRequest.h"
#include "client/tamber/api/HvTAPIUserInfoResponse.h"
#include "client/tamber/api/HvTAPIUsersCountRequest.h"
#include "client/tamber/api/HvTAPIUsersCountResponse.h"
#include "client/tamber/api/HvTAPIUsersInfoRequest.h"
#include "client/tamber/api/HvTAPIUsersInfoResponse.h"
#include "net/LogLine.h"
#include "net/Stopwatch.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatInt.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::HvTGroup;
using Qmsy::Entity::HvTUser;

constexpr int32_t MAX_GROUP_LEVEL = 200;
constexpr int32_t FALLBACK_PAGE_SIZE = 200;
const char* const PAGE_SIZE_REPLACED = "USERSID[%d] API_LOOP_NUM : %d is no page size; %d is used";

// The group tree, each line with the level: start, page (size, start row), total, success,
// failure (status), library failure (message, code), end.
const std::string GROUPS_START = toMs932("USERSID[%d] ▼組織情報取得API問い合わせ開始(階層:%d)");
const std::string GROUPS_PAGE =
    toMs932("USERSID[%d] 組織情報取得API問い合わせ(階層:%d) (num=%d,row=%d)");
const std::string GROUPS_COUNT = toMs932("USERSID[%d] 組織情報取得API問い合わせ(階層:%d) 件数：%d");
const std::string GROUPS_SUCCEEDED =
    toMs932("USERSID[%d] 組織情報取得API問い合わせが成功(階層:%d)");
const std::string GROUPS_FAILED =
    toMs932("USERSID[%d] 組織情報取得API問い合わせが失敗(階層:%d)\n%s");
const std::string GROUPS_LIBRARY_FAILURE =
    toMs932("USERSID[%d] 組織情報取得API問い合わせが失敗(階層:%d)\n%s(%d)");
const std::string GROUPS_END = toMs932("USERSID[%d] ▲組織情報取得API問い合わせ終了(階層:%d)");
// A group listed below itself (level, group id): it is left out there.
const char* const GROUP_IN_ITS_OWN_SUBTREE =
    "USERSID[%d] group tree (level %d): group %s is listed among its own descendants; left out";

// The user listings: start, page (number asked for, start row), total, status of a further
// page, success, failure (status), library failure (message, code), end.
const std::string USERS_START = toMs932("USERSID[%d] ▼ユーザ一覧情報取得API問い合わせ開始");
const std::string USERS_PAGE =
    toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせ (num=%d,row=%d)");
const std::string USERS_COUNT = toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせ 件数：%d");
const char* const USERS_PAGE_STATUS = "USERSID[%d] APIStatus : %s";
const std::string USERS_SUCCEEDED = toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせが成功");
const std::string USERS_FAILED = toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせが失敗\n%s");
const std::string USERS_LIBRARY_FAILURE =
    toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせが失敗\n%s(%d)");
const std::string USERS_END = toMs932("USERSID[%d] ▲ユーザ一覧情報取得API問い合わせ終了");

// The user count: start, success (count), failure (error text), library failure, end.
const std::string COUNT_START =
    toMs932("USERSID[%d] ▼ユーザ一覧情報取得API問い合わせ（件数取得）開始");
const std::string COUNT_SUCCEEDED =
    toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせ（件数取得）が成功 件数：%d");
const std::string COUNT_FAILED =
    toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせ（件数取得）が失敗\n%s");
const std::string COUNT_LIBRARY_FAILURE =
    toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせ（件数取得）が失敗\n%s(%d)");
const std::string COUNT_END =
    toMs932("USERSID[%d] ▲ユーザ一覧情報取得API問い合わせ（件数取得）終了");

// The user information: start, success, failure (error text), library failure, end, and the
// end with the elapsed milliseconds.
const std::string INFO_START = toMs932("USERSID[%d] ▼ユーザ情報取得API問い合わせ開始");
const std::string INFO_SUCCEEDED = toMs932("USERSID[%d] ユーザ情報取得API問い合わせが成功");
const std::string INFO_FAILED = toMs932("USERSID[%d] ユーザ情報取得API問い合わせが失敗\n%s");
const std::string INFO_LIBRARY_FAILURE =
    toMs932("USERSID[%d] ユーザ情報取得API問い合わせが失敗\n%s(%d)");
const std::string INFO_END = toMs932("USERSID[%d] ▲ユーザ情報取得API問い合わせ終了");
const std::string INFO_END_TIMED =
    toMs932("USERSID[%d] ▲ユーザ情報取得API問い合わせ終了 (%s msec)");

// Logs `line` at error level and throws it.
[[noreturn]] void fail(const std::string& line) {
    Logger::error(line);
    throw Qmsy::Exception(line, 0);
}

// Starts a further page: what an earlier page left in the shared response must not pass
// for this page's outcome.
void clearOutcome(HvTAPIBaseResponse& response) {
    response.setStatus(std::string());
    response.setErrorMessage(std::string());
}

bool isOk(const HvTAPIBaseResponse& response) {
    return response.getStatus() == HvTAPIConstants::STATUS_OK;
}

// The pages of one listing into `response`, `size` rows a page from row `offset`: the first
// page always, later ones while rows remain before the total the first reply gave and, with
// a `limit`, while fewer than `limit` rows were asked for (the last page asks only for what is
// left). `ask(row, count, first)` sends one page into `response` and gives the total it reads
// (only the first page's counts); every later page starts with the outcome of the one before
// cleared.
void forEachPage(HvTAPIBaseResponse& response, int64_t offset, int32_t size,
                 std::optional<int64_t> limit,
                 const std::function<int32_t(int64_t row, int32_t count, bool first)>& ask) {
    int32_t total = 0;
    int64_t row = offset;
    int64_t remaining = limit.value_or(0);
    for (bool first = true; first || (row < total && (!limit || remaining > 0)); first = false) {
        if (!first) {
            clearOutcome(response);
        }
        const auto count = static_cast<int32_t>(limit ? std::min<int64_t>(size, remaining) : size);
        const int32_t reported = ask(row, count, first);
        if (first) {
            total = reported;
        }
        row += size;
        remaining -= size;
    }
}

}  // namespace

int32_t HvTAPIClient::pageSize(const HvTUser& user) const {
    if (apiLoopNum_ > 0) {
        return apiLoopNum_;
    }
    Logger::warn(
        formatLine(PAGE_SIZE_REPLACED, user.getSyncUsersId(), apiLoopNum_, FALLBACK_PAGE_SIZE));
    return FALLBACK_PAGE_SIZE;
}

std::vector<HvTGroup> HvTAPIClient::getGroups(HvTUser& user) {
    return getSubGroups(user, HvTAPIConstants::ROOT_GROUP_ID, 1);
}

std::vector<HvTGroup> HvTAPIClient::getSubGroups(HvTUser& user, const std::string& parentId,
                                                 int32_t level) {
    std::vector<std::string> ancestors{parentId};
    return walkGroups(user, ancestors, level);
}

std::vector<HvTGroup> HvTAPIClient::walkGroups(HvTUser& user, std::vector<std::string>& ancestors,
                                               int32_t level) {
    if (level > MAX_GROUP_LEVEL) {
        return {};
    }
    const std::string parentId = ancestors.back();
    const int32_t usersId = user.getSyncUsersId();
    Logger::debug(formatLine(GROUPS_START, usersId, level));
    const int32_t size = pageSize(user);
    HvTAPIGroupsInfoResponse response;
    try {
        forEachPage(response, 0, size, std::nullopt, [&](int64_t row, int32_t count, bool first) {
            HvTAPIGroupsInfoRequest request;
            const std::string body = request.buildBody(user.getRssId(), user.getSToken(), count,
                                                       static_cast<int32_t>(row), parentId);
            Logger::debug(formatLine(GROUPS_PAGE, usersId, level, count, row));
            callAPI(user, request, response, body, 0);
            if (!isOk(response)) {
                fail(formatLine(GROUPS_FAILED, usersId, level, response.getStatus()));
            }
            if (first) {
                Logger::debug(formatLine(GROUPS_COUNT, usersId, level, response.getAllCount()));
            }
            return response.getAllCount();
        });
    } catch (const Poco::Exception& e) {
        fail(formatLine(GROUPS_LIBRARY_FAILURE, usersId, level, e.message(), e.code()));
    }
    Logger::debug(formatLine(GROUPS_SUCCEEDED, usersId, level));

    std::vector<HvTGroup> groups;
    for (HvTGroup& group : response.getGroups()) {
        if (std::find(ancestors.begin(), ancestors.end(), group.getId()) != ancestors.end()) {
            Logger::warn(formatLine(GROUP_IN_ITS_OWN_SUBTREE, usersId, level,
                                    Logger::shorten(group.getId())));
            continue;
        }
        ancestors.push_back(group.getId());
        std::vector<HvTGroup> children = walkGroups(user, ancestors, level + 1);
        ancestors.pop_back();
        std::move(children.begin(), children.end(), std::back_inserter(group.getSubGroups()));
        groups.push_back(std::move(group));
    }
    Logger::debug(formatLine(GROUPS_END, usersId, level));
    return groups;
}

std::vector<HvTUser> HvTAPIClient::listUsers(HvTUser& user, const std::string& groupId,
                                             int32_t offset, int32_t size,
                                             std::optional<int64_t> limit) {
    const int32_t usersId = user.getSyncUsersId();
    HvTAPIUsersInfoResponse response;
    try {
        forEachPage(response, offset, size, limit, [&](int64_t row, int32_t count, bool first) {
            HvTAPIUsersInfoRequest request;
            const std::string body = request.buildBody(
                user.getRssId(), user.getSToken(), count, static_cast<int32_t>(row), groupId,
                HvTAPIConstants::SORT_FIELD_SEQNO, HvTAPIConstants::SORT_ORDER_ASC);
            Logger::debug(formatLine(USERS_PAGE, usersId, count, row));
            callAPI(user, request, response, body, 0);
            if (!first && !limit) {
                Logger::debug(formatLine(USERS_PAGE_STATUS, usersId, response.getStatus()));
            }
            if (!isOk(response)) {
                fail(formatLine(USERS_FAILED, usersId, response.getStatus()));
            }
            if (first) {
                Logger::debug(formatLine(USERS_COUNT, usersId, response.getAllCount()));
            }
            return response.getAllCount();
        });
    } catch (const Poco::Exception& e) {
        fail(formatLine(USERS_LIBRARY_FAILURE, usersId, e.message(), e.code()));
    }
    Logger::debug(formatInt(USERS_SUCCEEDED, usersId));
    Logger::debug(formatInt(USERS_END, usersId));
    return response.getUsers();
}

std::vector<HvTUser> HvTAPIClient::getAllUsers(HvTUser& user) {
    Logger::debug(formatInt(USERS_START, user.getSyncUsersId()));
    return listUsers(user, HvTAPIConstants::GROUP_ID_ALL, 0, pageSize(user), std::nullopt);
}

std::vector<HvTUser> HvTAPIClient::getUsers(HvTUser& user, const std::string& groupId,
                                            int32_t offset, int32_t count) {
    Logger::debug(formatInt(USERS_START, user.getSyncUsersId()));
    return listUsers(user, groupId, offset, std::min(pageSize(user), count), count);
}

int32_t HvTAPIClient::getUsersCount(HvTUser& user, const std::string& groupId) {
    const int32_t usersId = user.getSyncUsersId();
    int32_t count = 0;
    Logger::debug(formatInt(COUNT_START, usersId));
    try {
        HvTAPIUsersCountRequest request;
        HvTAPIUsersCountResponse response;
        const std::string body = request.buildBody(user.getRssId(), user.getSToken(), groupId);
        callAPI(user, request, response, body, 0);
        if (isOk(response)) {
            count = response.getCount();
            Logger::debug(formatLine(COUNT_SUCCEEDED, usersId, count));
        } else {
            Logger::error(formatLine(COUNT_FAILED, usersId, response.getErrorMessage()));
        }
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(COUNT_LIBRARY_FAILURE, usersId, e.message(), e.code()));
    }
    Logger::debug(formatInt(COUNT_END, usersId));
    return count;
}

HvTUser HvTAPIClient::getUserInfo(HvTUser& user, int32_t userId) {
    const int32_t usersId = user.getSyncUsersId();
    HvTUser result;
    Logger::debug(formatInt(INFO_START, usersId));
    try {
        HvTAPIUserInfoRequest request;
        HvTAPIUserInfoResponse response;
        const std::string body =
            request.buildBody(user.getRssId(), user.getSToken(), formatInt("%d", userId));
        callAPI(user, request, response, body, apiWait_);
        if (!isOk(response)) {
            fail(formatLine(INFO_FAILED, usersId, response.getErrorMessage()));
        }
        Logger::debug(formatInt(INFO_SUCCEEDED, usersId));
        result.setName(response.getName());
        result.setLevel(response.getLevel());
    } catch (const Poco::Exception& e) {
        fail(formatLine(INFO_LIBRARY_FAILURE, usersId, e.message(), e.code()));
    }
    Logger::debug(formatInt(INFO_END, usersId));
    return result;
}

bool HvTAPIClient::loadUserInfo(HvTUser& user) {
    const Outbound::Stopwatch stopwatch;
    const int32_t usersId = user.getSyncUsersId();
    Logger::debug(formatInt(INFO_START, usersId));
    bool failed = true;
    try {
        HvTAPIUserInfoRequest request;
        HvTAPIUserInfoResponse response;
        // Built once the call has logged in, so that a first call names the logged-in user.
        callBuilt(
            user, request, response,
            [&] { return request.buildBody(user.getRssId(), user.getSToken(), user.getId()); },
            apiWait_);
        if (isOk(response)) {
            Logger::debug(formatInt(INFO_SUCCEEDED, usersId));
            user.setName(response.getName());
            user.setLevel(response.getLevel());
            failed = false;
        } else {
            Logger::error(formatLine(INFO_FAILED, usersId, response.getErrorMessage()));
        }
    } catch (const Poco::Exception& e) {
        Logger::error(formatLine(INFO_LIBRARY_FAILURE, usersId, e.message(), e.code()));
    }
    Logger::debug(formatLine(INFO_END_TIMED, usersId, stopwatch.millisText()));
    return failed;
}

}  // namespace Qmsy::API
