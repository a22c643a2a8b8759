// The login-failure notice: the alert mail, the administrator account and the memo entry.
#include <optional>
#include <utility>

#include "client/tamber/AuthErrorNotice.h"
#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIMemoEntryRequest.h"
#include "client/tamber/api/HvTAPIMemoEntryResponse.h"
#include "client/tamber/detail/GroupwareTexts.h"
#include "net/OperationLogger.h"
#include "runtime/Ms932.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::HvTMemo;
using Qmsy::Entity::HvTUser;

// The memo to a user whose stored login was refused: the short request line and the text.
const std::string AUTH_ERROR_MEMO_REQ_DETAIL = toMs932("Pellisync 設定画面にアクセスしてください");
const std::string AUTH_ERROR_MEMO_TEXT = toMs932(
    "Pellisync の同期処理で問題が発生しています。\n"
    "この問題は Halvern's "
    "Tamberのアカウントのパスワードの有効期限切れ、またはパスワードの変更かログインIDの変更により"
    "起きた可能性があります。\n"
    "Pellisync 設定画面にアクセスして、カレンダー同期設定の同期状態を「同期」に更新してください。");

// The alert mail's subject.
const std::string ALERT_SUBJECT = toMs932("Pellisync の同期処理で問題が発生しています");

// The memo entry.
const Outbound::OperationTexts& memoTexts() {
    static const Outbound::OperationTexts TEXTS = detail::groupwareTexts(
        "▼伝言登録API問い合わせ開始", "▲伝言登録API問い合わせ終了", "伝言登録API問い合わせ",
        Outbound::Elapsed::WHOLE_MILLISECONDS, Outbound::ExceptionText::MESSAGE);
    return TEXTS;
}

}  // namespace

// Sends the alert mail first, whatever happens after, then enters a memo addressed to the user
// under an administrator's account. Returns true when no memo was entered, either because no
// administrator was found or because the memo entry did not succeed, and false once it is entered.
bool HvTAPIClient::notifyAuthError(HvTUser& user) {
    Qmsy::Entity::sendAuthErrorAlert(user, ALERT_SUBJECT);

    HvTUser admin;
    // findAdminAccount returns true when it finds nobody. The user's own sync id is passed so that
    // the user is not picked as the sender.
    if (findAdminAccount(admin, user.getSyncUsersId())) {
        Qmsy::Entity::logNoAdminAccount(user.getSyncUsersId());
        return true;
    }
    HvTMemo memo;
    memo.setReqDetail(fromMs932(AUTH_ERROR_MEMO_REQ_DETAIL));
    memo.setMemo(fromMs932(AUTH_ERROR_MEMO_TEXT));
    // otherTo holds the addressees, so the memo reaches the user whose login was refused rather
    // than the administrator who enters it.
    memo.otherTo.insert(user.getId());
    // The memo is entered with the administrator's credentials. On success entryMemo writes the
    // new memo id back into memo.
    return entryMemo(admin, memo);
}

// Same convention as notifyAuthError: true means no notice sender was found, and admin is then
// left as it was. On false, admin holds the moved-in sender.
bool HvTAPIClient::findAdminAccount(HvTUser& admin, int32_t excludedUsersId) {
    std::optional<HvTUser> found = Qmsy::Entity::findNoticeSender(
        excludedUsersId, Qmsy::Entity::SenderRows::WITH_CALENDAR_ACCOUNT);
    if (!found) {
        return true;
    }
    admin = std::move(*found);
    return false;
}

// The body lambda builds the request from the sender's rss id and token only when callReported
// needs it. Any outcome other than SUCCEEDED returns true and leaves the memo id unset. On success
// the id from the response is stored and false is returned.
bool HvTAPIClient::entryMemo(HvTUser& sender, HvTMemo& memo) {
    Outbound::OperationLogger log(sender.getSyncUsersId(), memoTexts());
    HvTAPIMemoEntryRequest request;
    HvTAPIMemoEntryResponse response;
    const auto body = [&] {
        return request.buildBody(sender.getRssId(), sender.getSToken(), memo);
    };
    if (callReported(log, sender, request, response, body, apiWait_, Outbound::LOG_ONLY) !=
        Outbound::CallOutcome::SUCCEEDED) {
        return true;
    }
    memo.setId(response.getId());
    return false;
}

}  // namespace Qmsy::API
