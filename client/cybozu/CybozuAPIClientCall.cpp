// The client's one exchange, the course of an operation, and what a refused login sets off:
// the user's status, the alert mail, the administrator account and the message entry.
#include <Poco/Exception.h>

#include "client/cybozu/CybozuAPIClient.h"
#include "client/cybozu/CybozuAPILogger.h"
#include "client/cybozu/api/CybozuAPIMessageEntryRequest.h"
#include "client/cybozu/api/CybozuAPIMessageEntryResponse.h"
#include "client/cybozu/detail/PasswordMask.h"
#include "client/tamber/AuthErrorNotice.h"
#include "client/tamber/SendByTheRule.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "net/Exchange.h"
#include "net/LogLine.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/HalvernsUser.h"
#include "store/ServiceManager.h"
#include "store/Users.h"

namespace Qmsy::API {

namespace {

using Outbound::formatLine;
using Qmsy::Entity::CybozuMessage;
using Qmsy::Entity::HvTUser;

// The fault code with which Cybozu Office refuses a request's login id and password.
const char* const AUTH_FAULT_CODE = "19108";

// The exchange.
const char* const REQUEST_BODY = "USERSID[%d] requestBody : %s";
// These formats take the request's sync users id for %d: REQUEST_BODY is logged at trace before
// sending, REPLY_STATUS at debug and REPLY_CONTENT_TYPE at trace when a reply arrives, and
// REPLY_BODY at trace once the body has been read.
const char* const REPLY_STATUS = "USERSID[%d] status: %s reason: %s";
const char* const REPLY_CONTENT_TYPE = "USERSID[%d] content-type : %s";
const char* const REPLY_BODY = "USERSID[%d] responseBody : %s";
// Converted to MS932 once, at static initialisation. readReply uses both for any reply whose HTTP
// status is not 200: NOT_ACCESSIBLE is logged as an error, then ERROR_RESPONSE becomes the thrown
// exception's text.
const std::string NOT_ACCESSIBLE = toMs932("USERSID[%d] アクセスできません status: %s, reason: %s");
const std::string ERROR_RESPONSE =
    toMs932("USERSID[%d] APIアクセス時にエラーレスポンスが返却されました。");
// The refused-login handling.
const std::string NO_USERS_ROW =
    toMs932("USERSID[%d] ユーザ情報初期化前のため通知を送信できません");
// Passed to sendAuthErrorAlert in MS932, while the message subject and body below stay UTF-8.
const std::string ALERT_SUBJECT = toMs932("Corrisync の同期処理で問題が発生しています");
// The message to the user, UTF-8 as the message service takes it.
const char* const MESSAGE_SUBJECT = "Corrisync 設定画面にアクセスしてください";
// Lines are separated by LF only. The body goes to the message entry unchanged, addressed to the
// user whose login was refused.
const char* const MESSAGE_BODY =
    "Corrisync の同期処理で問題が発生しています。\n"
    "この問題は サイボウズ Office "
    "のアカウントのパスワードの有効期限切れ、またはパスワードの変更かログインIDの変更により"
    "起きた可能性があります。\n"
    "Corrisync 設定画面にアクセスして、カレンダー同期設定の同期状態を「同期」に更新してください。";

// `reply` with every CR LF made LF.
std::string withLineFeeds(const std::string& reply) {
    // A CR is dropped only when an LF follows it; a lone CR, or a CR at the very end, is kept.
    // Example: "a\r\nb\r" becomes "a\nb\r". The output is never longer than the input, so one
    // reserve covers it.
    std::string lines;
    lines.reserve(reply.size());
    for (std::string::size_type at = 0; at < reply.size(); ++at) {
        if (reply[at] != '\r' || at + 1 == reply.size() || reply[at + 1] != '\n') {
            lines.push_back(reply[at]);
        }
    }
    return lines;
}

}  // namespace

// Every call clears the cached group id first. countUsers sets it again after its own call
// returns, so getUsers can reuse the counted ids only while no other request has gone out since.
Sendings CybozuAPIClient::callAPI(CybozuAPIBaseRequest& request, CybozuAPIBaseResponse& response,
                                  bool wait) {
    cachedGroupId_.reset();
    // exchange is handed to sendByTheRule as a callback, together with the users id, the action
    // name, whether the request enters something new, and Sendings::TWICE. Because each run of the
    // callback calls build again, a repeated sending carries a freshly built request. The result
    // holds the last exchange and the Sendings value this method returns.
    const Sent sent =
        sendByTheRule(request.getUser().getSyncUsersId(), request.actionName(), request.entersNew(),
                      Sendings::TWICE, [&] { return exchange(request, response, wait); });
    // If readAnswer throws, no auth handling takes place. Only a reply carrying exactly
    // AUTH_FAULT_CODE leads to handleAuthFault.
    if (readAnswer(request, response, sent.exchanged) == Answer::LOGIN_REFUSED) {
        handleAuthFault(request);
    }
    return sent.sendings;
}

Outbound::Exchanged CybozuAPIClient::exchange(CybozuAPIBaseRequest& request,
                                              CybozuAPIBaseResponse& response, bool wait) {
    // The Basic authorization header is set before build. The body is logged only after build,
    // because build is what produces it.
    Outbound::setBasicAuthorization(request, basicAuthUser_, basicAuthPassword_);
    request.build();
    const int32_t usersId = request.getUser().getSyncUsersId();
    // The isEnabled check avoids masking and converting the body when trace is off. Passwords are
    // always masked before the body reaches the log.
    if (Logger::isEnabled(Logger::TRACE)) {
        Logger::trace(formatLine(REQUEST_BODY, usersId,
                                 toMs932(detail::maskPasswords(request.getRequestBody()))));
    }
    Outbound::ExchangeSteps steps;
    // A wait of 0 is used when the caller asked for none; otherwise apiWait_ applies.
    steps.wait = wait ? apiWait_ : 0;
    // Called once the reply's status line has arrived. It logs the shortened reason and content
    // type, not the body.
    steps.received = [&](const Poco::Net::HTTPResponse& http, int status) {
        Logger::debug(formatLine(REPLY_STATUS, usersId, std::to_string(status),
                                 Logger::shorten(http.getReason())));
        Logger::trace(
            formatLine(REPLY_CONTENT_TYPE, usersId, Logger::shorten(http.getContentType())));
    };
    // Any status but 200: the reply is not read, and the connection starts afresh for the
    // next request.
    steps.failedReply = Outbound::FailedReply::LEAVE;
    // Caps how many reply bytes are read.
    steps.maxReplyBytes = CybozuAPIBaseResponse::MAX_REPLY_BYTES;
    // A request that enters something new goes on a connection no earlier request used: one
    // the server closed meanwhile could not be told from a lost answer.
    steps.freshConnection = request.entersNew();
    // The returned Exchanged holds the status, the body, whether the request went out whole, and
    // any failure that readReply rethrows later.
    return Outbound::exchange(transport(), request, request.getRequestBody(), response, steps);
}

CybozuAPIClient::Answer CybozuAPIClient::readAnswer(CybozuAPIBaseRequest& request,
                                                    CybozuAPIBaseResponse& response,
                                                    const Outbound::Exchanged& exchanged) {
    // uncertain is evaluated only after readReply has run, because the status and fault code it
    // checks are filled in by parsing the reply.
    const int32_t usersId = request.getUser().getSyncUsersId();
    // An entry that went out whole and got anything but Cybozu Office's own answer (none, a
    // gateway's error page, a body that is no SOAP envelope) may or may not have been stored;
    // a fault is a refusal.
    const auto uncertain = [&] {
        return request.entersNew() && exchanged.whole &&
               response.getStatus() != HvTAPIConstants::STATUS_OK &&
               response.getFaultCode().empty();
    };
    // READ stays the answer when the reply parses with any fault code other than the login
    // refusal.
    Answer answer = Answer::READ;
    // The uncertain-entry line is logged on both the throwing and the normal path. The exception
    // itself is rethrown unchanged.
    try {
        answer = readReply(usersId, response, exchanged);
    } catch (...) {
        if (uncertain()) {
            logEntryNotAnswered(usersId, request.actionName());
        }
        throw;
    }
    if (uncertain()) {
        logEntryNotAnswered(usersId, request.actionName());
    }
    return answer;
}

CybozuAPIClient::Answer CybozuAPIClient::readReply(int32_t usersId, CybozuAPIBaseResponse& response,
                                                   const Outbound::Exchanged& exchanged) {
    // A transport failure recorded during the exchange is thrown first, so nothing is read from a
    // failed exchange.
    exchanged.rethrow();
    const Poco::Net::HTTPResponse& http = response;
    // A non-200 reply is logged with the status from the exchange, then thrown as a
    // Qmsy::Exception with code 0. Its body is never parsed.
    if (http.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
        Logger::error(formatLine(NOT_ACCESSIBLE, usersId, std::to_string(exchanged.status),
                                 Logger::shorten(http.getReason())));
        throw Qmsy::Exception(formatLine(ERROR_RESPONSE, usersId), 0);
    }
    // CR LF pairs are turned into LF before the body is traced and parsed.
    const std::string reply = withLineFeeds(exchanged.body);
    if (Logger::isEnabled(Logger::TRACE)) {
        Logger::trace(formatLine(REPLY_BODY, usersId, toMs932(Logger::shorten(reply))));
    }
    response.parseEnvelope(reply);
    // Only an exact match with AUTH_FAULT_CODE counts as a refused login. Any other fault is left
    // for callers to see through the response's status.
    return response.getFaultCode() == AUTH_FAULT_CODE ? Answer::LOGIN_REFUSED : Answer::READ;
}

// Returns true only when logger.call reports SUCCEEDED, which requires the response status to be
// STATUS_OK. raise is passed through to logger.call to choose how a failure is reported.
bool CybozuAPIClient::call(CybozuAPILogger& logger, CybozuAPIBaseRequest& request,
                           CybozuAPIBaseResponse& response, bool wait, bool raise) {
    return logger.call(
               [&] {
                   callAPI(request, response, wait);
                   return Outbound::ReplyStatus{response.getStatus() == HvTAPIConstants::STATUS_OK,
                                                response.getMessage()};
               },
               raise) == Outbound::CallOutcome::SUCCEEDED;
}

// Unlike call, this also writes the texts' success line, and only after a successful call.
bool CybozuAPIClient::callReported(CybozuAPILogger& logger, CybozuAPIBaseRequest& request,
                                   CybozuAPIBaseResponse& response, bool wait, bool raise) {
    if (!call(logger, request, response, wait, raise)) {
        return false;
    }
    logger.success(logger.texts().success);
    return true;
}

// The user is marked even for a message entry request. Only the notice is skipped in that case, so
// a refused login while sending the notice cannot start another notice.
void CybozuAPIClient::handleAuthFault(const CybozuAPIBaseRequest& request) {
    const HvTUser& user = request.getUser();
    if (!user.markAuthError()) {
        return;
    }
    // The notice sends a message itself and never starts another notice.
    if (dynamic_cast<const CybozuAPIMessageEntryRequest*>(&request) != nullptr) {
        return;
    }
    // When the notice cannot be completed, the failure is logged and nothing is thrown.
    if (!notifyAuthError(user)) {
        Qmsy::Entity::logNoticeFailed(user.getSyncUsersId());
    }
}

// With no users row, nothing is sent at all. Otherwise the alert mail goes out before the sender
// account is looked up, so the alert is sent even when no sender is found and this method then
// returns false.
bool CybozuAPIClient::notifyAuthError(const HvTUser& user) {
    if (!user.hasUsersRow()) {
        Logger::error(formatLine(NO_USERS_ROW, user.getSyncUsersId()));
        return false;
    }
    Qmsy::Entity::sendAuthErrorAlert(user, ALERT_SUBJECT);

    // The refused user's own id is excluded, so the message is never sent with the credentials
    // that just failed.
    const std::shared_ptr<HvTUser> admin = findAdminAccount(user.getSyncUsersId());
    if (!admin) {
        Qmsy::Entity::logNoAdminAccount(user.getSyncUsersId());
        return false;
    }
    const auto message = std::make_shared<CybozuMessage>();
    message->setSubject(MESSAGE_SUBJECT);
    message->getContent()->setBody(MESSAGE_BODY);
    message->addAddressee(user);
    return sendMessage(*admin, message);
}

// Whatever findNoticeSender returns is moved into a new shared HvTUser; when it returns nothing,
// this returns nullptr.
std::shared_ptr<HvTUser> CybozuAPIClient::findAdminAccount(int32_t excludedUsersId) {
    auto admin = Qmsy::Entity::findNoticeSender(excludedUsersId, Qmsy::Entity::SenderRows::ACTIVE);
    return admin ? std::make_shared<HvTUser>(std::move(*admin)) : nullptr;
}

bool CybozuAPIClient::sendMessage(const HvTUser& sender,
                                  const std::shared_ptr<CybozuMessage>& message) {
    // Built once, on the first message sent.
    static const OperationTexts TEXTS = Outbound::operationTexts(
        "▼伝言登録API問い合わせ開始", "▲伝言登録API問い合わせ終了", "伝言登録API問い合わせ");
    CybozuAPILogger logger(sender, TEXTS);
    CybozuAPIMessageEntryRequest request(sender, message);
    CybozuAPIMessageEntryResponse response;
    // LOG_ONLY means a failed entry returns false instead of throwing. handleAuthFault then logs
    // the failed notice.
    return callReported(logger, request, response, WAIT, Outbound::LOG_ONLY);
}

}  // namespace Qmsy::API
