// The client of the groupware's CGI/JSON interface: construction, settings, transport, the
// synchronisation period, login and the call cycle, the login-failure notice, the
// directory operations and the schedule operations.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/tamber/api/HvTAPIBaseRequest.h"
#include "client/tamber/api/HvTAPIBaseResponse.h"
#include "client/tamber/api/HvTAPISchedulesInfoRequest.h"
#include "client/tamber/entity/HvTGroup.h"
#include "client/tamber/entity/HvTMemo.h"
#include "client/tamber/entity/HvTSchUser.h"
#include "client/tamber/entity/HvTSchedules.h"
#include "client/tamber/entity/HvTUser.h"
#include "net/ClientConnection.h"
#include "net/Exchange.h"
#include "runtime/CICalendarDateTime.h"

namespace Qmsy::API::detail {
enum class Sending;
}

namespace Qmsy::Outbound {
class OperationLogger;
struct OperationTexts;
enum class CallOutcome;
}  // namespace Qmsy::Outbound

namespace Qmsy::API {

struct Sent;
enum class Sendings;

// Built for one short use on one thread: the constructor reads the groupware's version file
// and the connection settings (section SETTINGS of the INI file), opens the transport (HTTP,
// HTTPS verified against the system's trusted authorities, or the locally started CGI
// program) and computes the synchronisation period from the settings (system table first).
// The client then acts for whichever user each operation is given: it logs that user in
// when the user has no groupware session, keeps the session in the user, and logs in again
// once when the groupware has dropped it. A refused login of a user with a users row marks
// the row and notifies the administrator (alert mail) and the user (groupware memo). Log
// lines of the operations begin "USERSID[<users-row id>] " and never hold a password,
// session id or token. Neither copied nor assigned; it owns its transport, which it holds
// with the rest of its connection settings in its Outbound::ClientConnection.
class HvTAPIClient : protected Outbound::ClientConnection {
  public:
    // Throws Poco::NullPointerException after logging the error line when HOST_URI has a
    // scheme other than http and https, Poco::SyntaxException for a HOST_URI or HV_PROXY_URI
    // the URI parser rejects, boost::bad_lexical_cast for a period setting that is not a
    // whole number, and the data store's exceptions when the system table cannot be read.
    HvTAPIClient();
    virtual ~HvTAPIClient();
    HvTAPIClient(const HvTAPIClient&) = delete;
    HvTAPIClient& operator=(const HvTAPIClient&) = delete;

    // The transport's proxy (Outbound::ClientConnection).
    using ClientConnection::setProxy;
    using ClientConnection::setProxyUri;

    // First and last day of the synchronisation period: date only, UTC.
    iCal::CICalendarDateTime getPeriodBegin() const;
    iCal::CICalendarDateTime getPeriodEnd() const;
    // True when the range of the two "yyyymmdd" numbers touches the period.
    // Throws boost::bad_lexical_cast for a text that is not a whole number (start first).
    bool overlapsPeriod(const std::string& startDate, const std::string& endDate) const;
    // True when the "yyyymmdd" number lies within the period, both ends included.
    // Throws boost::bad_lexical_cast for a text that is not a whole number.
    bool isInPeriod(const std::string& date) const;

    // Logs `user` in with its login id and password, pausing API_WAIT milliseconds between
    // sending and receiving. On success sets the user's id, session id and token and gives
    // false; gives true when the groupware refuses the login or the exchange fails (network
    // library, a reply that cannot be read). A user without a login id is refused without a
    // request, and its session id and token are emptied. Throws Qmsy::Exception (MS932 message,
    // code 0) when the groupware answers with an HTTP status other than 200, and what the local
    // transport throws.
    bool authenticate(Qmsy::Entity::HvTUser& user);

    // Sends `request` with `body` (as its builder returned it) for `user`, pausing `wait`
    // milliseconds after sending (none for 0 or less). Logs the user in first when it has
    // no session, and once more after each reply that is the groupware's sign of a dropped
    // session (HTTP 403, or HTTP 200 with an empty body), sending at most twice; a login
    // rewrites a copy of the body and the cookie for the new session (a user without a login
    // id is refused as authenticate says, sending no login). The outcome is in `response`:
    // status "ok" or "ng" from a parsed HTTP 200 reply; "ng" with the error text "認証エラー"
    // (refused login), "認証通信エラー" (the first login answered with an HTTP error) or
    // "再認証通信エラー" (the same for a later login); otherwise the status stays as it was. A
    // refused login of a user whose users row has synchronisation on, and is not already
    // marked, marks it 21 and, unless the request is a memo entry, sends the login-failure
    // notice; a login that is not answered (network failure, a reply that cannot be read)
    // gives "ng" with the communication error texts and records nothing. Only a whole reply is
    // an answer (Outbound::exchange). Whether the request is sent again after each sending is
    // the transport's rule (Outbound::resendAfter) and then detail::afterSending, set out as a
    // table in docs/clients.md: a read or a deletion is sent once more after no answer, and
    // another HTTP error status ends the call unparsed; an entry (HvTAPIBaseRequest::isEntry),
    // which the groupware may have carried out, goes on a connection no earlier request used
    // (the call's own login neither) and, sent whole without the groupware's answer, is not
    // sent again, with an error line saying that the entry may or may not have been stored. Replies
    // are read up to Outbound::MAX_REPLY_BYTES. Other failures of the exchange are logged and
    // rethrown, as are the data store's.
    void callAPI(Qmsy::Entity::HvTUser& user, HvTAPIBaseRequest& request,
                 HvTAPIBaseResponse& response, const std::string& body, int32_t wait);

    // Directory operations for `user`. Each page of a listing is one request of API_LOOP_NUM
    // rows (200 when that setting is 0 or less); the total comes from the first reply. A
    // failed page fails the whole operation: the operations that hand back data then throw
    // Qmsy::Exception (code 0) whose message is the logged failure line (MS932), and let the
    // data store's exceptions and the local transport's pass. Names are UTF-8.
    //
    // The top-level groups, each with its subtree (read down to level 200). Each group's
    // sub-groups are read once: a group listed among its own descendants, or listed again
    // elsewhere in the tree (after its first place, a level's groups before their subtrees),
    // is left out there, and a walk that left groups out ends with one warning line giving
    // their number. A tree of more than 10,000 groups fails the walk (a failure line, no
    // group returned).
    std::vector<Qmsy::Entity::HvTGroup> getGroups(Qmsy::Entity::HvTUser& user);
    // The groups under `parentId` ("" for the top) at `level` (1 for the top), each with its
    // subtree, as getGroups reads them; empty, without a request, above level 200.
    std::vector<Qmsy::Entity::HvTGroup> getSubGroups(Qmsy::Entity::HvTUser& user,
                                                     const std::string& parentId, int32_t level);
    // Every user of the groupware, with id and name.
    std::vector<Qmsy::Entity::HvTUser> getAllUsers(Qmsy::Entity::HvTUser& user);
    // At most `count` users of the group from position `offset` (0-based), with id and name.
    std::vector<Qmsy::Entity::HvTUser> getUsers(Qmsy::Entity::HvTUser& user,
                                                const std::string& groupId, int32_t offset,
                                                int32_t count);
    // The number of users of the group ("all": every user); 0, logged, when the call fails.
    int32_t getUsersCount(Qmsy::Entity::HvTUser& user, const std::string& groupId);
    // A new user holding only the name and level ("1": administrator) of groupware user
    // `userId`.
    Qmsy::Entity::HvTUser getUserInfo(Qmsy::Entity::HvTUser& user, int32_t userId);
    // Sets the user's own name and level; true, logged, when the call fails.
    bool loadUserInfo(Qmsy::Entity::HvTUser& user);

    // Schedule reads for `user`, for the synchronisation side. Each request pauses API_WAIT
    // milliseconds after sending. Repeating schedules come with the occurrence dates of their
    // rule (repeatDates), kept to a window so that a series running for decades costs no
    // more than the period asked about. Strings are UTF-8.
    //
    // The records of the schedules `ids`, in one request (plain for one id, multicmd
    // otherwise), keyed by id; a schedule the groupware reports as not available to the user
    // is missing. Occurrence dates are kept within the synchronisation period. Throws
    // HvTAPIException "HvTAPIClient::getSchUsers api failed" when the reply is not "ok" and
    // "... access failed" for a failure of the network library (code 0, logged); lets the
    // data store's exceptions and the local transport's pass.
    std::map<std::string, Qmsy::Entity::HvTSchUser> getSchUsers(Qmsy::Entity::HvTUser& user,
                                                                const std::set<std::string>& ids);
    // Copies the creation and update times of the schedule `schedule.getId()` from the
    // groupware into `schedule`: 0 when they were copied, 1 (logged) when the reply was not
    // "ok" or left the schedule out. Lets the network library's exceptions pass.
    int32_t getScheduleCreTimeAndUpdTime(Qmsy::Entity::HvTUser& user,
                                         Qmsy::Entity::HvTSchUser& schedule);

    // The days from `begin` to `end` (both included; the time of day plays no part) as views
    // of two weeks, then one week, then single days, keyed by their first day "yyyymmdd".
    // Empty when `begin` lies after `end`.
    static DateProcList toDateProcList(const iCal::CICalendarDateTime& begin,
                                       const iCal::CICalendarDateTime& end);
    // One schedule list request over `views` (at most a multicmd batch) on top of a copy of
    // `base`: collecting new schedules (with their listed details when `readDetails`) or,
    // with `deleteDatesMode`, striking listed dates out of the repeating schedules' deletion
    // dates; with `withSettings` also the user's display settings (unit, openperm), which
    // are stored in `user`. A request of one view without settings names the user: a user
    // without its groupware id is logged in first to learn it, and while it stays unknown
    // nothing is sent. Throws HvTAPIException "HvTAPIClient::getSchedules failed"
    // (code 0, logged) when the reply is not "ok", the request is not sent or the network
    // library fails.
    Qmsy::Entity::HvTSchedules getSchedules(const Qmsy::Entity::HvTSchedules& base,
                                            Qmsy::Entity::HvTUser& user, const DateProcList& views,
                                            bool withSettings, bool deleteDatesMode,
                                            bool readDetails);
    // The user's schedules from `begin` to `end` into `schedules`: listed in batches, read in
    // full in batches (a schedule not returned drops out), the periodically repeating ones
    // noted with their deletion dates (the dates of their rule within the period on which
    // the groupware lists no occurrence), the date span of the records, the user's add
    // permission; every record is also kept in the client's schedule cache. True (logged)
    // when a request failed; `schedules` then holds what the requests before it gave.
    bool getPersonalSchedules(Qmsy::Entity::HvTSchedules& schedules, Qmsy::Entity::HvTUser& user,
                              const iCal::CICalendarDateTime& begin,
                              const iCal::CICalendarDateTime& end);
    // The user's schedules from `begin` to `end` into `schedules` as the list shows them
    // (dates, times, detail and repeat kind of the first occurrence seen); 1 (logged) when a
    // request failed, else 0.
    int32_t getSchedulesForDump(Qmsy::Entity::HvTSchedules& schedules, Qmsy::Entity::HvTUser& user,
                                const iCal::CICalendarDateTime& begin,
                                const iCal::CICalendarDateTime& end);

    // The records of the schedules `ids` into `schedules`: a record of the client's schedule
    // cache as cached, an id known to be gone left out, the others read from the groupware
    // in batches, repeating ones with their deletion dates within the synchronisation
    // period. An id the groupware does not return is logged and remembered as gone. Every
    // record of `schedules` is then cached. True (logged) when a request failed;
    // `schedules` then holds the cached records.
    bool getSchedulesById(std::map<std::string, Qmsy::Entity::HvTSchUser>& schedules,
                          Qmsy::Entity::HvTUser& user, const std::set<std::string>& ids);
    // getSchedulesById for one id into `schedule`, which stays as it was when the schedule is
    // gone. Throws Qmsy::Exception "ERROR[スケジュール情報の取得に失敗しました。] SID[<id>]"
    // (MS932, code 0) when a request failed.
    void getSchedule(Qmsy::Entity::HvTSchUser& schedule, Qmsy::Entity::HvTUser& user,
                     const std::string& id);
    // Copies of `schedules` with the visit contact, location and note of each taken from its
    // edit page, all in one request; values keep the page's character references ("&amp;").
    // A schedule the groupware reports as not available keeps its record. Throws
    // HvTAPIException "HvTAPIClient::getSchUsersAdditionalData api failed" when the reply is
    // not "ok" and "... access failed" for a failure of the network library (code 0, logged).
    std::map<std::string, Qmsy::Entity::HvTSchUser> getSchUsersAdditionalData(
        Qmsy::Entity::HvTUser& user,
        const std::map<std::string, Qmsy::Entity::HvTSchUser>& schedules);
    // Sets the user's unit and openPerm from the groupware's display settings (empty for a
    // setting the reply lacks). Throws HvTAPIException "HvTAPIClient::getGeneralSettings
    // failed" (code 0, logged) when the reply is not "ok" or the network library fails; the
    // user is then unchanged.
    void getGeneralSettings(Qmsy::Entity::HvTUser& user);

    // Schedule writes for `user`. Each first checks that the schedule concerns the
    // synchronisation period (whole schedules: their span touches it; one date of a
    // repeating schedule: the date lies in it) and that the user may write it; a write
    // skipped for either reason sends nothing. Dates are "yyyymmdd"; a date that is not a
    // whole number throws boost::bad_lexical_cast before anything is sent. Each sends at most
    // one request of its own and pauses API_WAIT milliseconds after sending. An add or change
    // goes on a new connection and is never sent again after its answer was lost (see
    // callAPI): it then fails, logged as possibly stored. A deletion is sent again like a
    // read.
    //
    // Deletes the schedule (`kind` "3") or, for a repeating schedule, the occurrences that
    // `kind` "1" (the one on `date`) or "2" (those from `date` on) names. True (logged) when
    // the groupware refused or the request failed; false when it was deleted, or skipped as
    // outside the period or for lack of delete permission. Deleting the whole schedule (any
    // kind for one that does not repeat), and skipping that for lack of permission, move
    // the id from the schedule cache to the ids known to be gone; deleting occurrences only
    // drops the cached record, so that the next read by id fetches what is left. A whole
    // deletion the groupware answers -10008 (it does not know the schedule, as after a first
    // sending carried out whose answer was lost) is done, with a warning line; a partial one
    // so answered fails and drops the cached record.
    bool deleteSchedule(Qmsy::Entity::HvTUser& user, Qmsy::Entity::HvTSchUser& schedule,
                        const std::string& kind, const std::string& date);
    // Reads the user's permission to add schedules (listing the day `day`) into its
    // accessAdd; true (logged) when the listing failed, accessAdd then unchanged.
    bool canAddSchedule(Qmsy::Entity::HvTUser& user, const iCal::CICalendarDateTime& day);
    // A schedule whose disclosure is restricted (secret, or a public level other than
    // "open") is written only once the user's openPerm is known: while it is empty it is
    // read once per groupware user and client (getGeneralSettings; every time for a user
    // known by neither its groupware id nor a users row); when it cannot be read the write
    // fails (logged) and nothing is sent. After a successful write the record is cached only
    // when it is what the groupware holds: not when a date to delete stayed (refused, skipped,
    // passed over), nor after a change that dropped the disclosure or changed occurrences of
    // a series; its cached record is then dropped, so that a read by id fetches it.
    //
    // Registers `schedule` (reading the add permission first while the user's accessAdd is
    // empty). On success sets its id, its modify and delete permissions, deletes its
    // deleteDates one by one if it repeats (a date that is not a day "yyyymmdd" is passed
    // over with a warning; so are all of a schedule that does not repeat), refreshes its
    // creation and update times and caches it. A reply "ok" without
    // a schedule id counts as not registered: logged, nothing more sent or cached. A
    // secret or viewer-restricted schedule that the user's settings or the groupware refuse
    // is logged and written as a row of the user's history (code "11000011"). True when the
    // schedule was not registered (no permission, refused disclosure, failed request);
    // false when registered or outside the period.
    bool addSchedule(Qmsy::Entity::HvTUser& user, Qmsy::Entity::HvTSchUser& schedule);
    // Changes the schedule whole (`kind` "3") or, for a repeating one, from the occurrence
    // `day` as `kind` "1" or "2" says. Without modify permission the change is skipped
    // (nothing is sent or cached) and a history row written (code "11000012"); a disclosure
    // the user may not set is dropped (empty public level, or level "0") with a row. On
    // success the deleteDates the groupware does not have yet are deleted (as on add), the
    // times refreshed and the record cached (as above). True (logged) when the request failed
    // or the disclosure permission could not be read.
    bool updateSchedule(Qmsy::Entity::HvTUser& user, Qmsy::Entity::HvTSchUser& schedule,
                        const std::string& kind, const std::string& day);

  protected:
    // What the constructor settled (and ClientConnection's) and the caches, for tests only.
    int32_t getMulticmdBatchSize() const { return multicmdBatchSize_; }
    int32_t getPeriodBeginDate() const { return periodBeginDate_; }
    int32_t getPeriodEndDate() const { return periodEndDate_; }
    double getVersion() const { return version_; }
    const std::string& getRevision() const { return revision_; }
    const std::map<std::string, Qmsy::Entity::HvTSchUser>& getScheduleCache() const {
        return scheduleCache_;
    }
    const std::set<std::string>& getDeletedScheduleIds() const { return deletedScheduleIds_; }

    // The login-failure notice for `user`: an alert mail to the administrator (a failed
    // delivery is logged, not thrown) and a memo to the user entered under the best
    // administrator account of the users table. True when no administrator account
    // qualifies or the memo was not entered. The data store's exceptions pass.
    bool notifyAuthError(Qmsy::Entity::HvTUser& user);
    // Fills `admin` from the users row, other than `excludedUsersId`, whose stored groupware
    // account is an administrator's and that has a calendar account and a status other than
    // 11: the highest status wins, the first in table order among equals, and a row already
    // refused (21) only when no other qualifies. True when none qualifies.
    bool findAdminAccount(Qmsy::Entity::HvTUser& admin, int32_t excludedUsersId);
    // Enters `memo` as `sender`; on success sets the memo's id and gives false.
    bool entryMemo(Qmsy::Entity::HvTUser& sender, Qmsy::Entity::HvTMemo& memo);

  private:
    // How a login ended: accepted; refused by the groupware (a reply read whose status is not
    // "ok"); or not answered (no connection, time-out, TLS failure, a reply that cannot be
    // read).
    enum class LoginOutcome { ACCEPTED, REFUSED, UNANSWERED };

    // Builds a request's body for the user as it is when called (setting the request's
    // cookie and Content-Length as a body builder does); none when the request names the user
    // and the user's groupware id is unknown.
    using BodyBuilder = std::function<std::optional<std::string>()>;

    // The work of authenticate; throws as authenticate.
    LoginOutcome logIn(Qmsy::Entity::HvTUser& user);
    // API_LOOP_NUM, or 200 with a warning line when it is 0 or less.
    int32_t pageSize(const Qmsy::Entity::HvTUser& user) const;
    // callAPI with the body that `buildBody` returns, called after every login inside the
    // call (the first, and each after a lost session), so that the body carries the user's
    // groupware id and session as that login left them. A body that needs the groupware id,
    // which a user on a stored session lacks, is built again after a login that sets it (for
    // a user with a login id); while it stays unknown nothing is sent (an error line) and the
    // response keeps its status. After each sending the call asks detail::afterSending
    // (client/tamber/detail/Resend.h; the table of docs/clients.md) what follows, at most two
    // sendings in all (a request the transport's rule sent once more has had both; the rule sends
    // none once more at the second); an entry it does not send again ends the call (status empty,
    // or the failure rethrown) with the one error line, written here, saying that the entry may or
    // may not have been stored. Logs and rethrows whatever else passes.
    void callBuilt(Qmsy::Entity::HvTUser& user, HvTAPIBaseRequest& request,
                   HvTAPIBaseResponse& response, const BodyBuilder& buildBody, int32_t wait);
    // The sending of `body` by the transport's rule (sendByTheRule: once more on a new
    // connection when a kept-alive one closed before any byte of the reply, and `most` allows
    // it) and the reading of
    // the reply into `response` (parsed when it is the groupware's reply), pausing `wait`
    // milliseconds between the two, with its log lines; what the last sending came to, the
    // sendings in `sent`. An entry (HvTAPIBaseRequest::isEntry) goes on a new connection. A
    // connection closed without an answer and a reply cut off are NOT_ANSWERED; any other
    // failure of the exchange is BROKEN.
    detail::Sending send(int32_t usersId, HvTAPIBaseRequest& request, HvTAPIBaseResponse& response,
                         const std::string& body, int32_t wait, Sendings most, Sent& sent);
    // A login inside callAPI (`again` after a lost session): true when it succeeded and the
    // session is stored (the caller rewrites its body for it); false when the call ends
    // here, with `response` set to "ng". Only a refusal is recorded for the user and
    // notified; a login not answered is a communication error.
    bool logInForCall(Qmsy::Entity::HvTUser& user, HvTAPIBaseRequest& request,
                      HvTAPIBaseResponse& response, bool again);
    // One request of the operation framed by `log` (Outbound::OperationLogger::call):
    // callBuilt with `buildBody`, the failure line quoting the reply's error text.
    Outbound::CallOutcome call(Outbound::OperationLogger& log, Qmsy::Entity::HvTUser& user,
                               HvTAPIBaseRequest& request, HvTAPIBaseResponse& response,
                               const BodyBuilder& buildBody, int32_t wait, bool raise);
    // call, then the success line when it succeeded.
    Outbound::CallOutcome callReported(Outbound::OperationLogger& log, Qmsy::Entity::HvTUser& user,
                                       HvTAPIBaseRequest& request, HvTAPIBaseResponse& response,
                                       const BodyBuilder& buildBody, int32_t wait, bool raise);
    // The users of group `groupId` from position `offset`, `size` to a page, at most `limit`
    // (all without), within the operation framed by `log`; throws as getUsers. Without a
    // limit, every page after the first logs its status.
    std::vector<Qmsy::Entity::HvTUser> listUsers(Outbound::OperationLogger& log,
                                                 Qmsy::Entity::HvTUser& user,
                                                 const std::string& groupId, int32_t offset,
                                                 int32_t size, std::optional<int64_t> limit);
    // getSubGroups of `parentId` within a walk: takes in only groups not in `seen` (every id
    // of the walk so far, its first parent included, so every ancestor) and counts in
    // `leftOut` those listed again.
    std::vector<Qmsy::Entity::HvTGroup> walkGroups(Qmsy::Entity::HvTUser& user,
                                                   const std::string& parentId,
                                                   std::set<std::string>& seen, int64_t& leftOut,
                                                   int32_t level);
    // Marks a refused stored login and sends the notice (see callAPI).
    void handleLoginFailure(Qmsy::Entity::HvTUser& user, const HvTAPIBaseRequest& request);
    // readSchUsers over `ids` in batches of the multicmd batch size; a record keeps the first
    // reply that carried it.
    std::map<std::string, Qmsy::Entity::HvTSchUser> readSchUsersInBatches(
        Qmsy::Entity::HvTUser& user, const std::set<std::string>& ids, const std::string& first,
        const std::string& last);
    // The deletion-date listing of the repeating records of `schedules` over their span kept
    // within `first` .. `last` ("yyyymmdd"), which `spanLine` ("...%d...%s-%s") logs;
    // nothing without repeating records. Throws as getSchedules.
    void listDeleteDates(Qmsy::Entity::HvTSchedules& schedules, Qmsy::Entity::HvTUser& user,
                         const std::string& first, const std::string& last,
                         const std::string& spanLine);
    // Makes the user's permission to restrict a schedule's disclosure (openPerm) known
    // before a restricted schedule is written: while it is empty, the value this client
    // read for the same groupware user (by its groupware id, else its users row), else the
    // display settings read now (getGeneralSettings; remembered only for a user known by
    // either). False when it stays unknown: the read failed (logged) or the groupware
    // answered without it.
    bool knowOpenPerm(Qmsy::Entity::HvTUser& user);
    // After a successful add (`update` false) or update of a repeating schedule: deletes its
    // deleteDates one by one (on update only those not in serverDeleteDates), earliest first,
    // passing over with a warning line a date that is not a day "yyyymmdd"; a failed deletion
    // is logged. For a schedule that does not repeat, where deleting a date would delete the
    // whole schedule, all are passed over with a warning line. Neither changes the write's
    // outcome. True when the groupware now has every date deleted.
    bool deleteWrittenDates(Qmsy::Entity::HvTUser& user, Qmsy::Entity::HvTSchUser& schedule,
                            bool update);
    // Keeps `schedule` in the schedule cache when it is what the groupware holds after the
    // write (`asWritten`); otherwise drops its cached record, so that a read by id fetches it.
    void cacheWritten(const Qmsy::Entity::HvTSchUser& schedule, bool asWritten);
    // How a deletion ended: done (also a whole schedule the groupware no longer knows);
    // skipped without a request (outside the period, no permission); or failed.
    enum class Removal { DELETED, SKIPPED, FAILED };
    // The work of deleteSchedule.
    Removal removeSchedule(Qmsy::Entity::HvTUser& user, Qmsy::Entity::HvTSchUser& schedule,
                           const std::string& kind, const std::string& date);
    // getScheduleCreTimeAndUpdTime after a successful write framed by `log`; a failure of the
    // network library is logged as the write's library failure and goes no further.
    void refreshTimes(Outbound::OperationLogger& log, Qmsy::Entity::HvTUser& user,
                      Qmsy::Entity::HvTSchUser& schedule);
    // getSchUsers with the occurrence dates kept within `first` .. `last` ("yyyymmdd").
    std::map<std::string, Qmsy::Entity::HvTSchUser> readSchUsers(Qmsy::Entity::HvTUser& user,
                                                                 const std::set<std::string>& ids,
                                                                 const std::string& first,
                                                                 const std::string& last);

    void readVersion();
    // The transport of the settings (the local transport, or the connection to HOST_URI), its
    // lines logged; none for a HOST_URI of another scheme.
    void openTransport(const Outbound::ConnectionSettings& settings);
    void initPeriodBegin();
    void initPeriodEnd();

    int32_t multicmdBatchSize_ = 0;
    iCal::CICalendarDateTime periodBegin_;
    int32_t periodBeginDate_ = 0;
    iCal::CICalendarDateTime periodEnd_;
    int32_t periodEndDate_ = 0;
    double version_ = 0.0;
    std::string revision_;
    std::map<std::string, Qmsy::Entity::HvTSchUser> scheduleCache_;
    std::set<std::string> deletedScheduleIds_;
    // The openPerm of each groupware user whose display settings knowOpenPerm read, keyed
    // "id <groupware id>" or "row <users-row id>".
    std::map<std::string, std::string> openPermsRead_;
};

}  // namespace Qmsy::API
