// The client's login and call cycle, and what a refused login sets off.
#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>

#include <boost/core/demangle.hpp>
#include <optional>
#include <typeinfo>

#include "client/tamber/AuthErrorNotice.h"
#include "client/tamber/HvTAPIClient.h"
#include "client/tamber/SendByTheRule.h"
#include "client/tamber/api/HvTAPIAuthRequest.h"
#include "client/tamber/api/HvTAPIAuthResponse.h"
#include "client/tamber/api/HvTAPIConstants.h"
#include "client/tamber/api/HvTAPIMemoEntryRequest.h"
#include "client/tamber/detail/GroupwareTexts.h"
#include "client/tamber/detail/Resend.h"
#include "net/Exchange.h"
#include "net/LogLine.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"
#include "store/FormatInt.h"

namespace Qmsy::API {

namespace {

using detail::AfterSending;
using detail::Sending;
using Outbound::formatLine;
using Qmsy::Entity::HvTUser;

// Login: the frame (its start with the request URI), the reply's lines.
const Outbound::OperationTexts& authTexts() {
    static const Outbound::OperationTexts TEXTS =
        detail::groupwareTexts("▼ユーザ認証API問い合わせ開始 - %s", "▲ユーザ認証API問い合わせ終了",
                               "ユーザ認証API問い合わせ", Outbound::Elapsed::WHOLE_MILLISECONDS,
                               Outbound::ExceptionText::SHORT_MESSAGE_OR_NAME);
    return TEXTS;
}
const char* const AUTH_SLEEP = "sleep %d msec";
const char* const AUTH_HTTP_STATUS = "USERSID[%d] status : %s";
const char* const AUTH_HTTP_REASON = "USERSID[%d] reason : %s";
const char* const AUTH_CONTENT_TYPE = "USERSID[%d] content-type : %s";
const char* const AUTH_PARSE = "parse response body.";
const std::string AUTH_ERROR_RESPONSE =
    toMs932("USERSID[%d] 認証APIアクセス時にエラーレスポンスが返却されました。");
// A user without a login id (a client that acts on a stored session only).
const char* const NO_LOGIN_ID =
    "USERSID[%d] no login id: no login is sent and the session is dropped";
// An HTTP status other than 200 (status, reason).
const std::string NOT_ACCESSIBLE =
    toMs932("USERSID[%d] アクセスできません status : %s reason : %s");

// The call cycle's logins.
const std::string NOT_LOGGED_IN = toMs932("USERSID[%d] 未認証状態のため認証処理を実行");
const std::string LOGIN_FAILED = toMs932("USERSID[%d] 認証処理失敗");
const std::string LOGIN_SUCCEEDED = toMs932("USERSID[%d] 認証処理成功");
const std::string SESSION_EXPIRED = toMs932("USERSID[%d] 認証情報の期限切れのため再認証処理を実行");
const std::string RELOGIN_THREW = toMs932("USERSID[%d] 再認証処理失敗");
const std::string RELOGIN_SUCCEEDED = toMs932("USERSID[%d] 再認証処理成功");
const std::string RELOGIN_FAILED = toMs932("USERSID[%d] 再認証処理が失敗しました");
const std::string SESSION_NOT_STORED =
    toMs932("USERSID[%d] ユーザの認証情報の更新処理が失敗しました");
// A user on a stored session whose request needs the groupware id, which only a login sets.
const char* const LOGIN_FOR_ID =
    "USERSID[%d] The user's groupware id is unknown: it is learnt from a login first";
// A request naming the user whose groupware id stays unknown (no login id to log in with, or
// a login that did not set it).
const char* const NO_USER_ID =
    "USERSID[%d] The user's groupware id is unknown: a request naming no user is not sent";

// The call cycle's exchange.
const char* const SEND_REQUEST = "USERSID[%d] Send request [SIZE:%d]";
const char* const WAIT_RESPONSE = "USERSID[%d] Wait response";
const char* const REPLY_STATUS = "USERSID[%d] status : %s, reason : %s";
const char* const REPLY_CONTENT_TYPE = "USERSID[%d] content-type : %s";
const char* const REPLY_PARSE = "USERSID[%d] parse response body.";
// A failure of the exchange: the request's class, the failure's text.
const char* const EXCHANGE_FAILURE = "USERSID[%d] %s : %s";

// A command that enters something is sent again after a reply that says the session was
// dropped, which the groupware may have carried out all the same: the command's name.
const char* const ENTRY_RESENT = "USERSID[%d] %s is sent again: an entry may result twice";
// Error texts the call cycle gives a response: the login was refused; the first login, or
// a later one, was answered with an HTTP error.
const std::string AUTH_ERROR = toMs932("認証エラー");
const std::string AUTH_COMMUNICATION_ERROR = toMs932("認証通信エラー");
const std::string REAUTH_COMMUNICATION_ERROR = toMs932("再認証通信エラー");

// The request's class, which the lines of a failed exchange name.
std::string requestClassOf(const HvTAPIBaseRequest& request) {
    return boost::core::demangle(typeid(request).name());
}

// What the frame's failure line quotes of a reply: its status "ok", else its error text.
Outbound::ReplyStatus statusOf(const HvTAPIBaseResponse& response) {
    return {response.getStatus() == HvTAPIConstants::STATUS_OK, response.getErrorMessage()};
}

// Stores the new session of a user with a users row; a missing account row is logged.
void storeSession(const HvTUser& user) {
    if (user.hasUsersRow() && !user.storeAuthInfo()) {
        Logger::error(formatInt(SESSION_NOT_STORED, user.getSyncUsersId()));
    }
}

// The command that a form body sends, which the lines of an entry name: the value of its
// first field "cmd", or "multicmd" for several commands in one request.
std::string commandOf(const std::string& body) {
    const std::string::size_type equals = body.find('=');
    const std::string field = body.substr(0, equals);
    if (field != "cmd" || equals == std::string::npos) {
        return field;
    }
    return body.substr(equals + 1, body.find('&', equals) - equals - 1);
}

}  // namespace

bool HvTAPIClient::authenticate(HvTUser& user) {
    return logIn(user) != LoginOutcome::ACCEPTED;
}

HvTAPIClient::LoginOutcome HvTAPIClient::logIn(HvTUser& user) {
    const int32_t usersId = user.getSyncUsersId();
    if (user.getLoginId().empty()) {
        // The groupware refuses an empty login id: nothing is sent, and the session the user
        // had (none, or one the groupware dropped) cannot be renewed.
        Logger::error(formatInt(NO_LOGIN_ID, usersId));
        user.setRssId("");
        user.setSToken("");
        return LoginOutcome::REFUSED;
    }
    HvTAPIAuthRequest request;
    Outbound::OperationLogger log(usersId, detail::startingWith(authTexts(), request.getURI()));
    const std::string body = request.buildBody(user.getLoginId(), user.getPassword());
    Outbound::setBasicAuthorization(request, basicAuthUser_, basicAuthPassword_);

    HvTAPIAuthResponse response;
    const auto exchange = [&] {
        const Poco::Net::HTTPResponse& http = response;
        std::string status;
        std::string reason;
        Outbound::ExchangeSteps steps;
        steps.wait = apiWait_;
        steps.sent = [&](bool) { Logger::trace(formatInt(AUTH_SLEEP, apiWait_)); };
        steps.received = [&](const Poco::Net::HTTPResponse&, int sentStatus) {
            status = std::to_string(sentStatus);
            reason = Logger::shorten(http.getReason());
            Logger::debug(formatLine(AUTH_HTTP_STATUS, usersId, status));
            Logger::debug(formatLine(AUTH_HTTP_REASON, usersId, reason));
            Logger::debug(
                formatLine(AUTH_CONTENT_TYPE, usersId, Logger::shorten(http.getContentType())));
        };
        // The whole reply is read whatever its status (FailedReply::READ). A login comes to
        // the same when it comes twice: one that found its kept-alive connection closed goes
        // out once more.
        const Outbound::Exchanged exchanged =
            sendByTheRule(usersId, commandOf(body), false, Sendings::TWICE, [&] {
                return Outbound::exchange(transport(), request, body, response, steps);
            }).exchanged;
        exchanged.rethrow();
        if (http.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
            Logger::error(formatLine(NOT_ACCESSIBLE, usersId, status, reason));
            throw Qmsy::Exception(formatInt(AUTH_ERROR_RESPONSE, usersId), 0);
        }
        Logger::trace(AUTH_PARSE);
        response.parse(exchanged.body);
        return statusOf(response);
    };
    switch (log.callReported(exchange, Outbound::LOG_ONLY)) {
        case Outbound::CallOutcome::SUCCEEDED:
            user.setId(response.getId());
            user.setRssId(response.getRssId());
            user.setSToken(response.getSToken());
            return LoginOutcome::ACCEPTED;
        case Outbound::CallOutcome::REFUSED:
            // Only a reply that was read is the groupware's answer.
            return response.getStatus().empty() ? LoginOutcome::UNANSWERED : LoginOutcome::REFUSED;
        case Outbound::CallOutcome::FAILED:
            break;
    }
    return LoginOutcome::UNANSWERED;
}

void HvTAPIClient::callAPI(HvTUser& user, HvTAPIBaseRequest& request, HvTAPIBaseResponse& response,
                           const std::string& body, int32_t wait) {
    callBuilt(
        user, request, response, [&body] { return body; }, wait);
}

void HvTAPIClient::callBuilt(HvTUser& user, HvTAPIBaseRequest& request,
                             HvTAPIBaseResponse& response, const BodyBuilder& buildBody,
                             int32_t wait) {
    const int32_t usersId = user.getSyncUsersId();
    const bool entry = request.isEntry();
    // Built after every login inside the call, the body carries what that login set (the
    // user's groupware id and session); a body built before it gets the new session here.
    const auto build = [&](bool afterLogin) {
        std::optional<std::string> body = buildBody();
        if (body && afterLogin) {
            body = request.refreshSession(user.getRssId(), user.getSToken(), *body);
        }
        return body;
    };
    // Whether this call has logged the user in.
    bool loggedIn = false;
    if (user.getRssId().empty() || user.getSToken().empty()) {
        Logger::debug(formatInt(NOT_LOGGED_IN, usersId));
        if (!logInForCall(user, request, response, false)) {
            return;
        }
        loggedIn = true;
    }
    std::optional<std::string> sent = build(loggedIn);
    // A request that names the user needs the groupware id that a login sets: a user on a
    // stored session without it learns it from a login first.
    if (!sent && !loggedIn && !user.getLoginId().empty()) {
        Logger::debug(formatInt(LOGIN_FOR_ID, usersId));
        if (!logInForCall(user, request, response, false)) {
            return;
        }
        sent = build(true);
    }
    if (!sent) {
        Logger::error(formatInt(NO_USER_ID, usersId));
        return;
    }
    Outbound::setBasicAuthorization(request, basicAuthUser_, basicAuthPassword_);

    for (int sends = 1; sends <= 2; ++sends) {
        try {
            // The transport's rule sends once more only what the call may still send twice; a
            // request it sent once more has had both its sendings.
            Sent went;
            const Sending sending = send(usersId, request, response, *sent, wait,
                                         sends == 1 ? Sendings::TWICE : Sendings::ONCE, went);
            if (went.sendings == Sendings::TWICE) {
                sends = 2;
            }
            const Outbound::Exchanged& exchanged = went.exchanged;
            const AfterSending next = detail::afterSending(entry, sending);
            if (next == AfterSending::END_UNCERTAIN ||
                (next == AfterSending::FAIL && entry && exchanged.whole)) {
                logEntryNotAnswered(usersId, commandOf(*sent));
            }
            switch (next) {
                case AfterSending::END:
                case AfterSending::END_UNCERTAIN:
                    return;
                case AfterSending::FAIL:
                    exchanged.rethrow();
                    return;
                case AfterSending::SEND_AGAIN:
                    break;
                case AfterSending::LOG_IN_AND_SEND_AGAIN:
                    Logger::debug(formatInt(SESSION_EXPIRED, usersId));
                    if (!logInForCall(user, request, response, true) || sends == 2) {
                        return;
                    }
                    sent = build(true);
                    if (!sent) {
                        Logger::error(formatInt(NO_USER_ID, usersId));
                        return;
                    }
                    if (entry) {
                        Logger::warn(formatLine(ENTRY_RESENT, usersId, commandOf(*sent)));
                    }
                    break;
            }
        } catch (const std::exception& e) {
            Logger::error(formatLine(EXCHANGE_FAILURE, usersId, requestClassOf(request), e.what()));
            throw;
        }
    }
}

detail::Sending HvTAPIClient::send(int32_t usersId, HvTAPIBaseRequest& request,
                                   HvTAPIBaseResponse& response, const std::string& body,
                                   int32_t wait, Sendings most, Sent& sent) {
    Logger::debug(
        formatLine(SEND_REQUEST, usersId, static_cast<int64_t>(request.getContentLength())));
    const Poco::Net::HTTPResponse& http = response;
    Outbound::ExchangeSteps steps;
    steps.wait = wait;
    steps.sent = [&](bool) { Logger::trace(formatInt(WAIT_RESPONSE, usersId)); };
    steps.received = [&](const Poco::Net::HTTPResponse&, int sentStatus) {
        const std::string status = std::to_string(sentStatus);
        const std::string reason = Logger::shorten(http.getReason());
        Logger::debug(formatLine(REPLY_STATUS, usersId, status, reason));
        Logger::trace(
            formatLine(REPLY_CONTENT_TYPE, usersId, Logger::shorten(http.getContentType())));
        if (http.getStatus() == Poco::Net::HTTPResponse::HTTP_FORBIDDEN) {
            Logger::info(formatLine(NOT_ACCESSIBLE, usersId, status, reason));
        } else if (http.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
            Logger::error(formatLine(NOT_ACCESSIBLE, usersId, status, reason));
        }
    };
    // An entry goes on a connection no earlier request used (this call's login neither): one
    // the server closed meanwhile, while it was idle or right after its last reply, could not be
    // told from a lost answer.
    steps.freshConnection = request.isEntry();
    sent = sendByTheRule(usersId, commandOf(body), request.isEntry(), most, [&] {
        return Outbound::exchange(transport(), request, body, response, steps);
    });
    const Outbound::Exchanged& exchanged = sent.exchanged;
    switch (exchanged.ending) {
        case Outbound::Ending::ANSWERED:
            break;
        case Outbound::Ending::CLOSED_BEFORE_REPLY:
        case Outbound::Ending::NOT_ANSWERED:
            // Closed without an answer, or the answer cut off.
            Logger::warn(formatLine(EXCHANGE_FAILURE, usersId, requestClassOf(request),
                                    Logger::shorten(exchanged.failureText())));
            return Sending::NOT_ANSWERED;
        case Outbound::Ending::NOT_SENT:
        case Outbound::Ending::FAILED:
            return Sending::BROKEN;
    }
    switch (http.getStatus()) {
        case Poco::Net::HTTPResponse::HTTP_FORBIDDEN:
            return Sending::SESSION_DROPPED;
        case Poco::Net::HTTPResponse::HTTP_OK:
            if (exchanged.body.empty()) {
                return Sending::SESSION_DROPPED;
            }
            Logger::trace(formatInt(REPLY_PARSE, usersId));
            response.parse(exchanged.body);
            // A reply without the groupware's status is some other program's (a proxy's
            // page, a web server's text).
            return response.getStatus().empty() ? Sending::UNREADABLE : Sending::ANSWERED;
        default:
            // Only the groupware answers 200 and 403; an empty error is a gateway's.
            return exchanged.body.empty() ? Sending::NOT_ANSWERED : Sending::FAILED;
    }
}

bool HvTAPIClient::logInForCall(HvTUser& user, HvTAPIBaseRequest& request,
                                HvTAPIBaseResponse& response, bool again) {
    const int32_t usersId = user.getSyncUsersId();
    LoginOutcome outcome = LoginOutcome::UNANSWERED;
    try {
        outcome = logIn(user);
    } catch (const Qmsy::Exception&) {
        outcome = LoginOutcome::UNANSWERED;
    }
    // A login the groupware did not answer says nothing of the password: nothing is
    // recorded for the user and nobody is notified.
    if (outcome == LoginOutcome::UNANSWERED) {
        Logger::error(formatInt(again ? RELOGIN_THREW : LOGIN_FAILED, usersId));
        response.setStatus(HvTAPIConstants::STATUS_NG);
        response.setErrorMessage(again ? REAUTH_COMMUNICATION_ERROR : AUTH_COMMUNICATION_ERROR);
        return false;
    }
    if (outcome == LoginOutcome::REFUSED) {
        Logger::error(formatInt(again ? RELOGIN_FAILED : LOGIN_FAILED, usersId));
        response.setStatus(HvTAPIConstants::STATUS_NG);
        response.setErrorMessage(AUTH_ERROR);
        handleLoginFailure(user, request);
        return false;
    }
    Logger::debug(formatInt(again ? RELOGIN_SUCCEEDED : LOGIN_SUCCEEDED, usersId));
    storeSession(user);
    return true;
}

Outbound::CallOutcome HvTAPIClient::call(Outbound::OperationLogger& log, HvTUser& user,
                                         HvTAPIBaseRequest& request, HvTAPIBaseResponse& response,
                                         const BodyBuilder& buildBody, int32_t wait, bool raise) {
    return log.call(
        [&] {
            callBuilt(user, request, response, buildBody, wait);
            return statusOf(response);
        },
        raise);
}

Outbound::CallOutcome HvTAPIClient::callReported(Outbound::OperationLogger& log, HvTUser& user,
                                                 HvTAPIBaseRequest& request,
                                                 HvTAPIBaseResponse& response,
                                                 const BodyBuilder& buildBody, int32_t wait,
                                                 bool raise) {
    const Outbound::CallOutcome outcome =
        call(log, user, request, response, buildBody, wait, raise);
    if (outcome == Outbound::CallOutcome::SUCCEEDED) {
        log.success(log.texts().success);
    }
    return outcome;
}

void HvTAPIClient::handleLoginFailure(HvTUser& user, const HvTAPIBaseRequest& request) {
    // An administrator's row borrowed for the notice keeps its status unless its own
    // login is refused.
    if (!user.markAuthError()) {
        return;
    }
    if (dynamic_cast<const HvTAPIMemoEntryRequest*>(&request) != nullptr) {
        return;
    }
    if (notifyAuthError(user)) {
        Qmsy::Entity::logNoticeFailed(user.getSyncUsersId());
    }
}

}  // namespace Qmsy::API
