// The client's directory operations: the group tree, user listings, user counts and user
// information.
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
#include "client/tamber/detail/GroupwareTexts.h"
#include "net/LogLine.h"
#include "net/OperationLogger.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatInt.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::HvTGroup;
using Qmsy::Entity::HvTUser;

constexpr int32_t MAX_GROUP_LEVEL = 200;
// The most groups one walk of the group tree takes in (each costs a request for its
// sub-groups); a tree with more fails the walk.
constexpr std::size_t MAX_GROUPS_PER_WALK = 10000;
constexpr int32_t FALLBACK_PAGE_SIZE = 200;
const char* const PAGE_SIZE_REPLACED = "USERSID[%d] API_LOOP_NUM : %d is no page size; %d is used";

// The group tree, each line with the level: the frame, a page (size, start row), the total.
Outbound::OperationTexts groupsTexts(int32_t level) {
    return detail::groupwareTexts("▼組織情報取得API問い合わせ開始",
                                  "▲組織情報取得API問い合わせ終了", "組織情報取得API問い合わせ",
                                  Outbound::Elapsed::NONE, Outbound::ExceptionText::MESSAGE,
                                  "(階層:" + std::to_string(level) + ")");
}
const std::string GROUPS_PAGE =
    toMs932("USERSID[%d] 組織情報取得API問い合わせ(階層:%d) (num=%d,row=%d)");
const std::string GROUPS_COUNT = toMs932("USERSID[%d] 組織情報取得API問い合わせ(階層:%d) 件数：%d");
// The groups a walk left out where they were listed again, elsewhere in the tree or among
// their own descendants (only a group's first place counts), one line a walk: their number.
const char* const GROUPS_LISTED_AGAIN =
    "USERSID[%d] group tree: %d groups listed again (elsewhere in the tree, or among their own "
    "descendants) were left out there";
// The failure of a walk over MAX_GROUPS_PER_WALK.
const char* const TOO_MANY_GROUPS = "the group tree holds more than %d groups: not read";

// The user listings: the frame, a page (number asked for, start row), the total, the status
// of a further page.
const Outbound::OperationTexts& usersTexts() {
    static const Outbound::OperationTexts TEXTS = detail::groupwareTexts(
        "▼ユーザ一覧情報取得API問い合わせ開始", "▲ユーザ一覧情報取得API問い合わせ終了",
        "ユーザ一覧情報取得API問い合わせ", Outbound::Elapsed::NONE,
        Outbound::ExceptionText::MESSAGE);
    return TEXTS;
}
const std::string USERS_PAGE =
    toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせ (num=%d,row=%d)");
const std::string USERS_COUNT = toMs932("USERSID[%d] ユーザ一覧情報取得API問い合わせ 件数：%d");
const char* const USERS_PAGE_STATUS = "USERSID[%d] APIStatus : %s";

// The user count, its success with the count.
const Outbound::OperationTexts& countTexts() {
    static const Outbound::OperationTexts TEXTS = [] {
        Outbound::OperationTexts texts =
            detail::groupwareTexts("▼ユーザ一覧情報取得API問い合わせ（件数取得）開始",
                                   "▲ユーザ一覧情報取得API問い合わせ（件数取得）終了",
                                   "ユーザ一覧情報取得API問い合わせ（件数取得）",
                                   Outbound::Elapsed::NONE, Outbound::ExceptionText::MESSAGE);
        texts.success = toMs932("ユーザ一覧情報取得API問い合わせ（件数取得）が成功 件数：%d");
        return texts;
    }();
    return TEXTS;
}

// The user information, its end plain or with the elapsed milliseconds.
Outbound::OperationTexts infoTexts(Outbound::Elapsed elapsed) {
    return detail::groupwareTexts("▼ユーザ情報取得API問い合わせ開始",
                                  "▲ユーザ情報取得API問い合わせ終了", "ユーザ情報取得API問い合わせ",
                                  elapsed, Outbound::ExceptionText::MESSAGE);
}

// Starts a further page: what an earlier page left in the shared response must not pass
// for this page's outcome.
void clearOutcome(HvTAPIBaseResponse& response) {
    response.setStatus(std::string());
    response.setErrorMessage(std::string());
}

// What a listing page's failure line quotes: the reply's status.
Outbound::ReplyStatus pageStatusOf(const HvTAPIBaseResponse& response) {
    return {response.getStatus() == HvTAPIConstants::STATUS_OK, response.getStatus()};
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
    std::set<std::string> seen{parentId};
    int64_t leftOut = 0;
    std::vector<HvTGroup> groups = walkGroups(user, parentId, seen, leftOut, level);
    if (leftOut > 0) {
        Logger::warn(formatLine(GROUPS_LISTED_AGAIN, user.getSyncUsersId(), leftOut));
    }
    return groups;
}

std::vector<HvTGroup> HvTAPIClient::walkGroups(HvTUser& user, const std::string& parentId,
                                               std::set<std::string>& seen, int64_t& leftOut,
                                               int32_t level) {
    if (level > MAX_GROUP_LEVEL) {
        return {};
    }
    const int32_t usersId = user.getSyncUsersId();
    Outbound::OperationLogger log(usersId, groupsTexts(level));
    const int32_t size = pageSize(user);
    HvTAPIGroupsInfoResponse response;
    forEachPage(response, 0, size, std::nullopt, [&](int64_t row, int32_t count, bool first) {
        HvTAPIGroupsInfoRequest request;
        const std::string body = request.buildBody(user.getRssId(), user.getSToken(), count,
                                                   static_cast<int32_t>(row), parentId);
        Logger::debug(formatLine(GROUPS_PAGE, usersId, level, count, row));
        log.call(
            [&] {
                callAPI(user, request, response, body, 0);
                return pageStatusOf(response);
            },
            Outbound::RAISE);
        if (first) {
            Logger::debug(formatLine(GROUPS_COUNT, usersId, level, response.getAllCount()));
        }
        return response.getAllCount();
    });
    log.success(log.texts().success);

    // The groups of this level take their places before any subtree below them is read.
    std::vector<HvTGroup> groups;
    for (HvTGroup& group : response.getGroups()) {
        // The group's ancestors are among the ids seen.
        if (!seen.insert(group.getId()).second) {
            ++leftOut;
            continue;
        }
        // The walk's first parent is among the ids seen.
        if (seen.size() > MAX_GROUPS_PER_WALK + 1) {
            log.failure(
                formatLine(log.texts().failure, formatLine(TOO_MANY_GROUPS, MAX_GROUPS_PER_WALK)),
                Outbound::RAISE);
        }
        groups.push_back(std::move(group));
    }
    for (HvTGroup& group : groups) {
        std::vector<HvTGroup> children = walkGroups(user, group.getId(), seen, leftOut, level + 1);
        std::move(children.begin(), children.end(), std::back_inserter(group.getSubGroups()));
    }
    return groups;
}

std::vector<HvTUser> HvTAPIClient::listUsers(Outbound::OperationLogger& log, HvTUser& user,
                                             const std::string& groupId, int32_t offset,
                                             int32_t size, std::optional<int64_t> limit) {
    const int32_t usersId = user.getSyncUsersId();
    HvTAPIUsersInfoResponse response;
    forEachPage(response, offset, size, limit, [&](int64_t row, int32_t count, bool first) {
        HvTAPIUsersInfoRequest request;
        const std::string body = request.buildBody(
            user.getRssId(), user.getSToken(), count, static_cast<int32_t>(row), groupId,
            HvTAPIConstants::SORT_FIELD_SEQNO, HvTAPIConstants::SORT_ORDER_ASC);
        Logger::debug(formatLine(USERS_PAGE, usersId, count, row));
        log.call(
            [&] {
                callAPI(user, request, response, body, 0);
                if (!first && !limit) {
                    Logger::debug(formatLine(USERS_PAGE_STATUS, usersId, response.getStatus()));
                }
                return pageStatusOf(response);
            },
            Outbound::RAISE);
        if (first) {
            Logger::debug(formatLine(USERS_COUNT, usersId, response.getAllCount()));
        }
        return response.getAllCount();
    });
    log.success(log.texts().success);
    return response.getUsers();
}

std::vector<HvTUser> HvTAPIClient::getAllUsers(HvTUser& user) {
    Outbound::OperationLogger log(user.getSyncUsersId(), usersTexts());
    return listUsers(log, user, HvTAPIConstants::GROUP_ID_ALL, 0, pageSize(user), std::nullopt);
}

std::vector<HvTUser> HvTAPIClient::getUsers(HvTUser& user, const std::string& groupId,
                                            int32_t offset, int32_t count) {
    Outbound::OperationLogger log(user.getSyncUsersId(), usersTexts());
    return listUsers(log, user, groupId, offset, std::min(pageSize(user), count), count);
}

int32_t HvTAPIClient::getUsersCount(HvTUser& user, const std::string& groupId) {
    Outbound::OperationLogger log(user.getSyncUsersId(), countTexts());
    HvTAPIUsersCountRequest request;
    HvTAPIUsersCountResponse response;
    const auto body = [&] { return request.buildBody(user.getRssId(), user.getSToken(), groupId); };
    if (call(log, user, request, response, body, 0, Outbound::LOG_ONLY) !=
        Outbound::CallOutcome::SUCCEEDED) {
        return 0;
    }
    log.success(formatLine(log.texts().success, response.getCount()));
    return response.getCount();
}

HvTUser HvTAPIClient::getUserInfo(HvTUser& user, int32_t userId) {
    static const Outbound::OperationTexts TEXTS = infoTexts(Outbound::Elapsed::NONE);
    Outbound::OperationLogger log(user.getSyncUsersId(), TEXTS);
    HvTAPIUserInfoRequest request;
    HvTAPIUserInfoResponse response;
    const auto body = [&] {
        return request.buildBody(user.getRssId(), user.getSToken(), formatInt("%d", userId));
    };
    callReported(log, user, request, response, body, apiWait_, Outbound::RAISE);
    HvTUser result;
    result.setName(response.getName());
    result.setLevel(response.getLevel());
    return result;
}

bool HvTAPIClient::loadUserInfo(HvTUser& user) {
    static const Outbound::OperationTexts TEXTS = infoTexts(Outbound::Elapsed::WHOLE_MILLISECONDS);
    Outbound::OperationLogger log(user.getSyncUsersId(), TEXTS);
    HvTAPIUserInfoRequest request;
    HvTAPIUserInfoResponse response;
    // Built once the call has logged in, so that a first call names the logged-in user.
    const auto body = [&] {
        return request.buildBody(user.getRssId(), user.getSToken(), user.getId());
    };
    if (callReported(log, user, request, response, body, apiWait_, Outbound::LOG_ONLY) !=
        Outbound::CallOutcome::SUCCEEDED) {
        return true;
    }
    user.setName(response.getName());
    user.setLevel(response.getLevel());
    return false;
}

}  // namespace Qmsy::API
