// One event of the Cybozu Office schedule, with its parts and its schedule_event XML form.
#pragma once

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Node.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/CICalendarDateTime.h"

namespace Qmsy::DB {
class UserSettings;
}

namespace Qmsy::Entity {

// A plain value; every part is held through a shared pointer. Texts are UTF-8 as the XML
// parser delivers them. Dates and times are stored in the peer's forms ("2013-05-01",
// "09:30:00", "2013-05-01T00:30:00Z"); their accessors give and take the compact forms
// ("20130501", "093000", "20130501T093000").
//
// Conversions between the forms take a text that matches its form whole; any other text
// (and the empty text) gives the empty text. A peer date-time ending in "Z" is moved nine
// hours ahead to Japan time, one with another offset "+hh:mm"/"-hh:mm" is moved to +09:00,
// one without an offset or with "+09:00" is taken as it reads.
class CybozuSchedule {
  public:
    static const std::string NEW_EVENT_ID;
    static const std::string NEW_EVENT_VERSION;
    static const std::string EVENT_TYPE_NORMAL;
    static const std::string EVENT_TYPE_REPEAT;
    static const std::string EVENT_TYPE_TEMPORARY;
    static const std::string EVENT_TYPE_BANNER;
    static const std::string PUBLIC_TYPE_PUBLIC;
    static const std::string PUBLIC_TYPE_PRIVATE;
    static const std::string CONDITION_TYPE_DAY;
    static const std::string CONDITION_TYPE_WEEKDAY;
    static const std::string CONDITION_TYPE_WEEK;
    static const std::string CONDITION_TYPE_1STWEEK;
    static const std::string CONDITION_TYPE_2NDWEEK;
    static const std::string CONDITION_TYPE_3RDWEEK;
    static const std::string CONDITION_TYPE_4THWEEK;
    static const std::string CONDITION_TYPE_LASTWEEK;
    static const std::string CONDITION_TYPE_MONTH;
    static const std::string FORMAT_BASIC_DATETIME;
    static const std::string FORMAT_BASIC_DATE;
    static const std::string FORMAT_BASIC_TIME;
    static const std::string FORMAT_CYBOZU_DATETIME;
    static const std::string FORMAT_CYBOZU_DATETIME_UTC;
    static const std::string FORMAT_CYBOZU_DATETIME_JST;
    static const std::string FORMAT_CYBOZU_DATE;
    static const std::string FORMAT_CYBOZU_TIME;

    // A participant: type 1 user, 2 organization, 3 facility (0 until set).
    class Member {
      public:
        int32_t getType() const { return type_; }
        void setType(int32_t value) { type_ = value; }
        const std::string& getId() const { return id_; }
        void setId(const std::string& value) { id_ = value; }
        const std::string& getOrder() const { return order_; }
        void setOrder(const std::string& value) { order_ = value; }

        std::shared_ptr<Member> clone() const;
        // A "member" element: its first "user", else "organization", else "facility" child
        // gives the type and the "id" and "order". Throws std::logic_error (MS932 message)
        // when it has none of them.
        static std::shared_ptr<Member> parse(Poco::XML::Node* node);
        // Throws std::logic_error (MS932 message) for a type other than 1, 2 and 3.
        Poco::AutoPtr<Poco::XML::Element> toElement(Poco::XML::Document& document) const;

      private:
        int32_t type_ = 0;
        std::string id_;
        std::string order_;
    };

    // An all-day interval: peer dates.
    class Date {
      public:
        std::string getStart() const;
        void setStart(const std::string& compactDate);
        std::string getEnd() const;
        void setEnd(const std::string& compactDate);

        std::shared_ptr<Date> clone() const;
        static std::shared_ptr<Date> parse(Poco::XML::Node* node);
        Poco::AutoPtr<Poco::XML::Element> toElement(Poco::XML::Document& document) const;

      private:
        friend class CybozuSchedule;
        std::string start_;
        std::string end_;
    };

    // A timed interval: peer date-times, with the facility it books.
    class DateTime {
      public:
        std::string getStart() const;
        void setStart(const std::string& compactDateTime);
        std::string getEnd() const;
        void setEnd(const std::string& compactDateTime);
        const std::string& getFacilityId() const { return facilityId_; }
        void setFacilityId(const std::string& value) { facilityId_ = value; }

        std::shared_ptr<DateTime> clone() const;
        static std::shared_ptr<DateTime> parse(Poco::XML::Node* node);
        Poco::AutoPtr<Poco::XML::Element> toElement(Poco::XML::Document& document) const;

      private:
        friend class CybozuSchedule;
        std::string start_;
        std::string end_;
        std::string facilityId_;
    };

    class Customer {
      public:
        const std::string& getName() const { return name_; }
        void setName(const std::string& value) { name_ = value; }
        const std::string& getZipcode() const { return zipcode_; }
        void setZipcode(const std::string& value) { zipcode_ = value; }
        const std::string& getAddress() const { return address_; }
        void setAddress(const std::string& value) { address_ = value; }
        const std::string& getMap() const { return map_; }
        void setMap(const std::string& value) { map_ = value; }
        const std::string& getRoute() const { return route_; }
        void setRoute(const std::string& value) { route_ = value; }
        const std::string& getRouteTime() const { return routeTime_; }
        void setRouteTime(const std::string& value) { routeTime_ = value; }
        const std::string& getRouteFare() const { return routeFare_; }
        void setRouteFare(const std::string& value) { routeFare_ = value; }
        const std::string& getPhone() const { return phone_; }
        void setPhone(const std::string& value) { phone_ = value; }

        std::shared_ptr<Customer> clone() const;
        static std::shared_ptr<Customer> parse(Poco::XML::Node* node);
        Poco::AutoPtr<Poco::XML::Element> toElement(Poco::XML::Document& document) const;

      private:
        std::string name_;
        std::string zipcode_;
        std::string address_;
        std::string map_;
        std::string route_;
        std::string routeTime_;
        std::string routeFare_;
        std::string phone_;
    };

    // A comment on the event with its creator (user id, name, peer date-time).
    class Follow {
      public:
        const std::string& getId() const { return id_; }
        void setId(const std::string& value) { id_ = value; }
        const std::string& getVersion() const { return version_; }
        void setVersion(const std::string& value) { version_ = value; }
        const std::string& getText() const { return text_; }
        void setText(const std::string& value) { text_ = value; }
        const std::string& getUserId() const { return userId_; }
        void setUserId(const std::string& value) { userId_ = value; }
        const std::string& getName() const { return name_; }
        void setName(const std::string& value) { name_ = value; }
        std::string getDate() const;
        void setDate(const std::string& compactDateTime);

        std::shared_ptr<Follow> clone() const;
        static std::shared_ptr<Follow> parse(Poco::XML::Node* node);
        // Always with a "creator" child.
        Poco::AutoPtr<Poco::XML::Element> toElement(Poco::XML::Document& document) const;

      private:
        std::string id_;
        std::string version_;
        std::string text_;
        std::string userId_;
        std::string name_;
        std::string date_;
    };

    // How a repeating event repeats, and the intervals in which it does not take place.
    class RepeatInfo {
      public:
        class Condition {
          public:
            const std::string& getType() const { return type_; }
            void setType(const std::string& value) { type_ = value; }
            std::string getStartDate() const;
            void setStartDate(const std::string& compactDate);
            std::string getEndDate() const;
            void setEndDate(const std::string& compactDate);
            std::string getStartTime() const;
            void setStartTime(const std::string& compactTime);
            std::string getEndTime() const;
            void setEndTime(const std::string& compactTime);
            const std::string& getDay() const { return day_; }
            void setDay(const std::string& value) { day_ = value; }
            const std::string& getWeek() const { return week_; }
            void setWeek(const std::string& value) { week_ = value; }

            // "day".
            bool isDaily() const;
            // "week" or "weekday".
            bool isWeekly() const;
            // "month", "1stweek" to "4thweek", "lastweek".
            bool isMonthly() const;

            std::shared_ptr<Condition> clone() const;
            static std::shared_ptr<Condition> parse(Poco::XML::Node* node);
            Poco::AutoPtr<Poco::XML::Element> toElement(Poco::XML::Document& document) const;

          private:
            friend class CybozuSchedule;
            std::string type_;
            std::string startDate_;
            std::string endDate_;
            std::string startTime_;
            std::string endTime_;
            std::string day_;
            std::string week_;
        };

        // An interval of peer date-times.
        class ExclusiveDatetime {
          public:
            std::string getStart() const;
            void setStart(const std::string& compactDateTime);
            std::string getEnd() const;
            void setEnd(const std::string& compactDateTime);

            std::shared_ptr<ExclusiveDatetime> clone() const;
            static std::shared_ptr<ExclusiveDatetime> parse(Poco::XML::Node* node);
            Poco::AutoPtr<Poco::XML::Element> toElement(Poco::XML::Document& document) const;

          private:
            friend class RepeatInfo;
            std::string start_;
            std::string end_;
        };

        using ExclusiveDatetimes = std::vector<std::shared_ptr<ExclusiveDatetime>>;

        const std::shared_ptr<Condition>& getCondition() const { return condition_; }
        void setCondition(const std::shared_ptr<Condition>& condition) { condition_ = condition; }
        const ExclusiveDatetimes& getExclusiveDatetimes() const { return exclusiveDatetimes_; }
        void setExclusiveDatetimes(const ExclusiveDatetimes& list) { exclusiveDatetimes_ = list; }
        void addExclusiveDatetime(const std::shared_ptr<ExclusiveDatetime>& interval);

        // Appends the interval from midnight to midnight of the day of `dateTime` in the
        // user's zone: a date-only value as it is; a UTC or named one moved to UTC, then by
        // the settings' UTC offset hours (7, 8 or 9). Leaves `dateTime` on the following day.
        // Throws Qmsy::CalendarObjectException (code 0) for a floating value, before anything
        // changes. REQUIRES: `settings` is not null.
        void addExclusiveDate(iCal::CICalendarDateTime& dateTime,
                              const std::shared_ptr<Qmsy::DB::UserSettings>& settings);

        std::shared_ptr<RepeatInfo> clone() const;
        static std::shared_ptr<RepeatInfo> parse(Poco::XML::Node* node);
        Poco::AutoPtr<Poco::XML::Element> toElement(Poco::XML::Document& document) const;

      private:
        friend class CybozuSchedule;
        std::shared_ptr<Condition> condition_;
        ExclusiveDatetimes exclusiveDatetimes_;
    };

    using Members = std::vector<std::shared_ptr<Member>>;
    using DateTimes = std::vector<std::shared_ptr<DateTime>>;
    using Dates = std::vector<std::shared_ptr<Date>>;
    using Follows = std::vector<std::shared_ptr<Follow>>;

    // Id and version "-1", the other texts empty, the flags false, no parts.
    CybozuSchedule();

    const std::string& getId() const { return id_; }
    void setId(const std::string& value) { id_ = value; }
    const std::string& getEventType() const { return eventType_; }
    void setEventType(const std::string& value) { eventType_ = value; }
    const std::string& getVersion() const { return version_; }
    void setVersion(const std::string& value) { version_ = value; }
    const std::string& getPublicType() const { return publicType_; }
    void setPublicType(const std::string& value) { publicType_ = value; }
    const std::string& getPlan() const { return plan_; }
    void setPlan(const std::string& value) { plan_ = value; }
    const std::string& getDetail() const { return detail_; }
    void setDetail(const std::string& value) { detail_ = value; }
    const std::string& getDescription() const { return description_; }
    void setDescription(const std::string& value) { description_ = value; }
    const std::string& getTimezone() const { return timezone_; }
    void setTimezone(const std::string& value) { timezone_ = value; }
    bool isAllday() const { return allday_; }
    void setAllday(bool value) { allday_ = value; }
    bool isStartOnly() const { return startOnly_; }
    void setStartOnly(bool value) { startOnly_ = value; }

    const Members& getMembers() const { return members_; }
    const std::shared_ptr<Customer>& getCustomer() const { return customer_; }
    const std::shared_ptr<RepeatInfo>& getRepeatInfo() const { return repeatInfo_; }
    const DateTimes& getDatetimes() const { return datetimes_; }
    const Dates& getDates() const { return dates_; }
    const Follows& getFollows() const { return follows_; }

    // Each appends the given part itself (shared, not copied).
    void addMember(const std::shared_ptr<Member>& member);
    void addDatetime(const std::shared_ptr<DateTime>& datetime);
    void addDate(const std::shared_ptr<Date>& date);
    void addFollow(const std::shared_ptr<Follow>& follow);
    void clearDatetimes();
    void clearDates();
    void setCustomer(const std::shared_ptr<Customer>& customer) { customer_ = customer; }
    void setRepeatInfo(const std::shared_ptr<RepeatInfo>& info) { repeatInfo_ = info; }
    void resetRepeatInfo();

    // Exact, case-sensitive tests of the event type and the public type.
    bool isNormal() const;
    bool isRepeat() const;
    bool isTemporary() const;
    bool isBanner() const;
    bool isPrivate() const;

    // A deep copy that shares no part with this schedule.
    std::shared_ptr<CybozuSchedule> clone() const;

    // One line for the log: "TYPE[..] START[..] END[..]" with " REPEAT[type] DELDATE[n]" for
    // a repeating event; verbose adds the id, plan and detail (MS932) in front of the dates.
    std::string toString(bool verbose) const;

    // The schedule of a schedule_event element, read without converting any date or time;
    // traces each part it reads. Throws std::logic_error (MS932 message) for a member without
    // a user, organization or facility child.
    static std::shared_ptr<CybozuSchedule> parse(Poco::XML::Node* node);

    // A new schedule_event element of `document`, not attached; follows only with
    // `withFollows`. Throws std::logic_error (MS932 message) for a member of another type
    // than 1, 2 and 3.
    Poco::AutoPtr<Poco::XML::Element> toElement(Poco::XML::Document& document,
                                                bool withFollows) const;

    // Peer form to compact form and back.
    static std::string fromCybozuDate(const std::string& text);
    static std::string fromCybozuTime(const std::string& text);
    static std::string fromCybozuDateTime(const std::string& text);
    static std::string toCybozuDate(const std::string& text);
    static std::string toCybozuTime(const std::string& text);
    static std::string toCybozuDateTime(const std::string& text);

  private:
    std::string id_;
    std::string eventType_;
    std::string version_;
    std::string publicType_;
    std::string plan_;
    std::string detail_;
    std::string description_;
    std::string timezone_;
    bool allday_ = false;
    bool startOnly_ = false;
    Members members_;
    std::shared_ptr<Customer> customer_;
    std::shared_ptr<RepeatInfo> repeatInfo_;
    DateTimes datetimes_;
    Dates dates_;
    Follows follows_;
};

}  // namespace Qmsy::Entity
