// The client of the Cybozu Office SOAP interface: construction from the settings, the
// transport and its one exchange, the refused-login notice, the synchronisation period, the
// caches, and the message, directory, profile and schedule operations.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/cybozu/api/CybozuAPIBaseRequest.h"
#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/cybozu/entity/CybozuMessage.h"
#include "client/cybozu/entity/CybozuPersonalProfile.h"
#include "client/cybozu/entity/CybozuSchedule.h"
#include "client/cybozu/entity/CybozuSchedules.h"
#include "client/cybozu/entity/CybozuSystemProfile.h"
#include "client/tamber/SendByTheRule.h"
#include "client/tamber/entity/HvTGroup.h"
#include "client/tamber/entity/HvTUser.h"
#include "net/ClientConnection.h"
#include "net/Exchange.h"
#include "runtime/CICalendarDateTime.h"

namespace Qmsy::Outbound {
struct OperationTexts;
}

namespace Qmsy::API {

class CybozuAPILogger;
class CybozuAPIScheduleEntryResponse;

// Built for one piece of work on one thread. The constructor reads section SETTINGS of the
// INI file, opens the transport (HTTP, HTTPS verified against the system's trusted
// authorities, or the locally started "ag.cgi") and computes the synchronisation period.
// Every request carries the login id and password of the user an operation is given (a
// WS-Security token); the client never logs in or out itself. A refused login (fault
// "19108") of a user whose synchronisation is on marks the user's row and notifies the
// administrator (alert mail) and the user (a message sent as the best administrator
// account). Log lines of the operations begin "USERSID[<users-row id>] " and never hold a
// password or a Basic or proxy credential. The client keeps private copies of the events
// it reads and writes, the ids of events removed as a whole, the profiles and the user ids
// of the last user count. Neither copied nor assigned; it owns its transport, which it holds
// with the rest of its connection settings in its Outbound::ClientConnection.
class CybozuAPIClient : protected Outbound::ClientConnection {
  public:
    // Throws Poco::NullPointerException after logging the error line when HOST_URI has a
    // scheme other than http and https, Poco::SyntaxException for a HOST_URI or HV_PROXY_URI
    // the URI parser rejects, boost::bad_lexical_cast for a period setting that is not a
    // whole number, and the data store's exceptions when the system table cannot be read.
    CybozuAPIClient();
    virtual ~CybozuAPIClient();
    CybozuAPIClient(const CybozuAPIClient&) = delete;
    CybozuAPIClient& operator=(const CybozuAPIClient&) = delete;

    // Operations. Each runs for `user` (login id and password in MS932) inside an operation
    // log frame; a failure of the network or XML library is logged and ends it as a failed
    // call. Every operation lets pass the Qmsy::Exception "USERSID[<id>] APIアクセス時にエラー
    // レスポンスが返却されました。" (MS932, code 0) of a reply whose HTTP status is not 200,
    // the data store's exceptions and what the local transport throws. Names are UTF-8.

    // Posts `message` as a new thread in the name of `sender`, pausing API_WAIT. True when
    // Cybozu Office accepted it.
    bool sendMessage(const Qmsy::Entity::HvTUser& sender,
                     const std::shared_ptr<Qmsy::Entity::CybozuMessage>& message);

    // Looks the user up by its login id (pausing API_WAIT); on success sets the user's id to
    // its Cybozu user id and gives true. False, the user unchanged, when the login is refused
    // or the name unknown.
    bool authenticate(Qmsy::Entity::HvTUser& user);
    // A new user holding only the name and level ("1" for a login name listed in the setting
    // ADMINISTRATORS, else "0") of the Cybozu user `userId`, pausing API_WAIT. Throws
    // Qmsy::Exception (code 0) whose message is the logged failure line (MS932).
    Qmsy::Entity::HvTUser getUserInfo(const Qmsy::Entity::HvTUser& user, int32_t userId);
    // Sets the user's own name and level; false, the user unchanged, when the call fails.
    bool loadUserInfo(Qmsy::Entity::HvTUser& user);
    // Every user with id, name and the organization flag, in the server's order; one
    // request for the ids and one for all the users. Throws as getUserInfo.
    std::vector<Qmsy::Entity::HvTUser> getAllUsers(const Qmsy::Entity::HvTUser& user);
    // The number of users of the group ("", "all": every user; "0": the users in no
    // organisation; else the organisation's members), which also become the cached user
    // list that getUsers pages through. 0 when the call fails (the cache then stays).
    int32_t getUsersCount(const Qmsy::Entity::HvTUser& user, const std::string& groupId);
    // At most `count` users (id, name, organization flag) from position `offset` of the
    // cached user list; the group ("" as "all": every user) is counted first unless the
    // client's last request counted it. An empty page sends nothing. Throws as getUserInfo,
    // also when that count fails (the cached list is then another group's).
    std::vector<Qmsy::Entity::HvTUser> getUsers(const Qmsy::Entity::HvTUser& user,
                                                const std::string& groupId, uint32_t offset,
                                                int32_t count);
    // The organisations as a flat list of groups (id, name, member count), in the server's
    // order. Throws as getUserInfo.
    std::vector<Qmsy::Entity::HvTGroup> getGroups(const Qmsy::Entity::HvTUser& user);

    // The profiles, read once (both in one request, pausing API_WAIT) and then served from
    // the client; empty when none could be read. A failure is only logged.
    const std::shared_ptr<Qmsy::Entity::CybozuSystemProfile>& getSystemProfile(
        const Qmsy::Entity::HvTUser& user);
    const std::shared_ptr<Qmsy::Entity::CybozuPersonalProfile>& getPersonalProfile(
        const Qmsy::Entity::HvTUser& user);

    // Schedule reads, each request pausing API_WAIT. Every event read is kept in the
    // client's cache. True when the events were obtained; false (logged) when the server
    // answered with a failure or the library failed. `schedules` is only added to.
    //
    // The user's events of the period from `start` to `end` (their fields as held, sent as
    // UTC), always from the server.
    bool getSchedules(Qmsy::Entity::CybozuSchedules& schedules, const Qmsy::Entity::HvTUser& user,
                      const iCal::CICalendarDateTime& start, const iCal::CICalendarDateTime& end);
    // The event `eventId` into `schedule`: a copy from the cache, else from the server. A
    // reply without the event is a failure and leaves `schedule` empty.
    bool getSchedule(std::shared_ptr<Qmsy::Entity::CybozuSchedule>& schedule,
                     const Qmsy::Entity::HvTUser& user, const std::string& eventId);
    // The events `eventIds`: copies from the cache first; the ids neither cached nor removed
    // as a whole are asked for in one request.
    bool getSchedulesById(Qmsy::Entity::CybozuSchedules& schedules,
                          const Qmsy::Entity::HvTUser& user, const std::set<std::string>& eventIds);

    // Schedule writes, each request pausing API_WAIT. A write outside the synchronisation
    // period sends nothing, logs a warning and gives true. True when the write succeeded;
    // false (logged) when the server answered with a failure or the library failed, nothing
    // changed then. `kind`: "1" the occurrence on `date` ("YYYYMMDD"), "2" that one and the
    // later ones, "3" the whole event. Besides what every operation lets pass they throw
    // boost::bad_lexical_cast for a date (or an event's first or last day) that is not a
    // whole number and std::out_of_range for a date of one to five characters.
    //
    // Registers `schedule` (id "-1"); on success `schedule` becomes the event as stored. A
    // reply whose event has no id, an empty one or "-1" is a failure (logged): the event may
    // be stored, but the client cannot know it, so `schedule` stays and nothing is cached.
    bool addSchedule(const Qmsy::Entity::HvTUser& user,
                     std::shared_ptr<Qmsy::Entity::CybozuSchedule>& schedule);
    // Changes `schedule` (the named occurrences of a repeating one); on success `schedule`
    // becomes the changed event as stored. An event whose id is empty or "-1" (never
    // confirmed as stored) is refused with a failure line and nothing sent. A reply whose
    // changed event has no id, an empty one or "-1" is a failure (logged): `schedule` stays
    // and the event's cached copy is dropped.
    bool updateSchedule(const Qmsy::Entity::HvTUser& user,
                        std::shared_ptr<Qmsy::Entity::CybozuSchedule>& schedule,
                        const std::string& kind, const std::string& date);
    // Removes `schedule` or the named occurrences of it.
    bool deleteSchedule(const Qmsy::Entity::HvTUser& user,
                        const std::shared_ptr<Qmsy::Entity::CybozuSchedule>& schedule,
                        const std::string& kind, const std::string& date);
    // Takes the user out of the participants of `schedule` or of the named occurrences.
    bool leaveSchedule(const Qmsy::Entity::HvTUser& user,
                       const std::shared_ptr<Qmsy::Entity::CybozuSchedule>& schedule,
                       const std::string& kind, const std::string& date);

  protected:
    // Sends `request` and reads its reply into `response`, pausing API_WAIT milliseconds
    // between the two when `wait`. Forgets first which group the cached user list was
    // counted for. A request that enters something new (CybozuAPIBaseRequest::entersNew) goes
    // on a new connection and is sent once (sent whole without Cybozu Office's own answer, an
    // error line says that it may or may not have been stored); any other is sent once more when
    // it failed on a kept-alive connection before any byte of its reply came (sendByTheRule).
    // A 200 reply is read (up to
    // CybozuAPIBaseResponse::MAX_REPLY_BYTES) and parsed; a fault "19108" then sets off the
    // refused-login handling. Throws Qmsy::Exception (MS932 message, code 0) for any other
    // HTTP status, without reading the reply; lets the network and XML libraries' exceptions
    // pass. Tells whether the request went out a second time.
    Sendings callAPI(CybozuAPIBaseRequest& request, CybozuAPIBaseResponse& response, bool wait);

    // The alert mail (a failed delivery is logged) and a message to `user` sent as the best
    // administrator account. True when the message was sent; false (logged) for a user
    // without a users row, without an administrator account, or a message not accepted.
    bool notifyAuthError(const Qmsy::Entity::HvTUser& user);
    // The administrator account of the users row with the highest status above 0, other
    // than `excludedUsersId` and the status 11, whose stored account is an administrator's;
    // a row whose login was refused (21) only when no other qualifies; the first in table
    // order among equals. Empty when none qualifies.
    std::shared_ptr<Qmsy::Entity::HvTUser> findAdminAccount(int32_t excludedUsersId);

    // Whether the event's days meet the synchronisation period: its repeat condition's start
    // and end dates, else its first date-time entry's days, else its first date entry's; an
    // open end reaches forever; no days at all is outside. Throws boost::bad_lexical_cast
    // when a day is not a whole number.
    bool isScheduleInPeriod(const std::shared_ptr<Qmsy::Entity::CybozuSchedule>& schedule) const;
    // For kind "3" isScheduleInPeriod; else whether `date` ("YYYYMMDD") lies in the period,
    // both ends included. Throws boost::bad_lexical_cast when a number does not convert.
    bool isInPeriod(const std::shared_ptr<Qmsy::Entity::CybozuSchedule>& schedule,
                    const std::string& kind, const std::string& date) const;

    // The schedule cache: private deep copies by event id.
    std::shared_ptr<Qmsy::Entity::CybozuSchedule> getCachedSchedule(const std::string& id) const;
    void cacheSchedule(const std::shared_ptr<Qmsy::Entity::CybozuSchedule>& schedule);
    // Drops the id's copy; kind "3" also records the id as removed as a whole.
    void uncacheSchedule(const std::string& id, const std::string& kind);
    bool isRemovedSchedule(const std::string& id) const;

    // What the constructor settled (and ClientConnection's), for tests only.
    const iCal::CICalendarDateTime& getPeriodBegin() const { return periodBegin_; }
    const iCal::CICalendarDateTime& getPeriodEnd() const { return periodEnd_; }
    int32_t getPeriodBeginDate() const { return periodBeginDate_; }
    int32_t getPeriodEndDate() const { return periodEndDate_; }
    const std::optional<std::string>& getCachedGroupId() const { return cachedGroupId_; }
    const std::vector<std::string>& getCachedUserIds() const { return cachedUserIds_; }

  private:
    using OperationTexts = Outbound::OperationTexts;

    // What Cybozu Office's reply to a request said: read and parsed, or a fault saying that it
    // refused the login id and password.
    enum class Answer { READ, LOGIN_REFUSED };

    // The flags of a request's call: whether it waits the configured pause between sending
    // and reading.
    static constexpr bool WAIT = true;
    static constexpr bool NO_WAIT = false;

    // One sending of callAPI, from sending to the reply read whole or its failure; the reply's
    // status is logged as it comes. A request that enters something new goes on a connection
    // no earlier request used: one the server closed meanwhile could not be told from a lost
    // answer.
    Outbound::Exchanged exchange(CybozuAPIBaseRequest& request, CybozuAPIBaseResponse& response,
                                 bool wait);
    // The reply that `exchanged`, the last sending of `request`, read into `response`, parsed
    // (readReply); when `request` enters something new, went out whole and got no answer of
    // Cybozu Office's own (neither its data nor a fault), first the error line that the entry
    // may or may not have been stored (written here only). Throws as callAPI.
    Answer readAnswer(CybozuAPIBaseRequest& request, CybozuAPIBaseResponse& response,
                      const Outbound::Exchanged& exchanged);
    // The reply of `exchanged` read into `response` and parsed; its failure rethrown. Throws as
    // callAPI.
    Answer readReply(int32_t usersId, CybozuAPIBaseResponse& response,
                     const Outbound::Exchanged& exchanged);
    // One request of the operation framed by `logger` (OperationLogger::call): callAPI, the
    // failure line quoting the reply's message. True when the reply's status is "ok".
    bool call(CybozuAPILogger& logger, CybozuAPIBaseRequest& request,
              CybozuAPIBaseResponse& response, bool wait, bool raise);
    // call of a removal or a leave of `schedule` (of `kind`): when it went out a second time and
    // Cybozu Office answers the unknown-event fault for what a first sending may have done whole
    // (the whole event, or one that does not repeat), the first sending did it: true, with the
    // warning `goneLine` (users-row id, the event's id quoted). Any other fault is a failure.
    bool callRemovalOrLeave(CybozuAPILogger& logger, CybozuAPIBaseRequest& request,
                            CybozuAPIBaseResponse& response,
                            const Qmsy::Entity::CybozuSchedule& schedule, const std::string& kind,
                            const char* goneLine);
    // call and, when it gives true, the success text to the logger.
    bool callReported(CybozuAPILogger& logger, CybozuAPIBaseRequest& request,
                      CybozuAPIBaseResponse& response, bool wait, bool raise);
    // The two steps of a whole listing within one operation frame: the "id" of every `item`
    // of the versions action, then the entries of all those ids in one `Request` read into
    // `response`. Each step's failure is raised.
    template <class Request, class Response>
    void listEvery(const Qmsy::Entity::HvTUser& user, const OperationTexts& texts,
                   const std::string& versionsAction, const std::string& item, Response& response);
    // The refused-login handling of a fault "19108" to `request`.
    void handleAuthFault(const CybozuAPIBaseRequest& request);
    // Whether the event `response` read back (an add's or a change's) carries an id the
    // server gave; else the failure line to `logger`.
    bool readBackConfirmed(CybozuAPILogger& logger, const CybozuAPIScheduleEntryResponse& response);
    // getUsersCount, giving -1 when the count failed.
    int32_t countUsers(const Qmsy::Entity::HvTUser& user, const std::string& groupId);
    // Both profile slots from one request, unless `cached` (the slot asked for is set).
    void readProfiles(const Qmsy::Entity::HvTUser& user, bool cached);

    // Construction: the transport of the settings (the local transport, or the connection to
    // HOST_URI), its lines logged; false, without a transport, for a HOST_URI of another scheme.
    bool openTransport(const Outbound::ConnectionSettings& settings);
    static iCal::CICalendarDateTime initPeriod(const std::string& which);

    iCal::CICalendarDateTime periodBegin_;
    int32_t periodBeginDate_ = 0;
    iCal::CICalendarDateTime periodEnd_;
    int32_t periodEndDate_ = 0;
    // The group whose users cachedUserIds_ holds ("all" for every user, also when it was
    // asked for as ""), while the count was the client's last request; none after any other
    // request.
    std::optional<std::string> cachedGroupId_;
    std::vector<std::string> cachedUserIds_;
    std::map<std::string, std::shared_ptr<Qmsy::Entity::CybozuSchedule>> scheduleCache_;
    std::set<std::string> removedScheduleIds_;
    std::shared_ptr<Qmsy::Entity::CybozuPersonalProfile> personalProfile_;
    std::shared_ptr<Qmsy::Entity::CybozuSystemProfile> systemProfile_;
};

}  // namespace Qmsy::API
