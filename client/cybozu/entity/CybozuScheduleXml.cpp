// The schedule_event XML form of CybozuSchedule: reading and writing, texts moved as stored.
#include <stdexcept>

#include "client/cybozu/detail/DomLookup.h"
#include "client/cybozu/entity/CybozuSchedule.h"
#include "runtime/Logger.h"
#include "runtime/Ms932.h"

namespace Qmsy::Entity {

namespace {

using Qmsy::API::detail::attributeOf;
using Qmsy::API::detail::childElement;
using Qmsy::API::detail::childElements;
using Qmsy::API::detail::flagText;
using Qmsy::API::detail::setAttributeIfNotEmpty;

// Both messages are converted to MS932 once, when the file's statics are initialised. They are
// then thrown as std::logic_error texts by Member::parse and Member::toElement.
const std::string INVALID_NODE = toMs932("不正なノードが渡されました");
const std::string INVALID_MEMBER_TYPE = toMs932("'Member::type'に不正な値が設定されています");

// The kinds of member, by type 1, 2 and 3.
const char* const MEMBER_KINDS[] = {"user", "organization", "facility"};

// One trace line, "parse schedule_event" followed by `what` (UTF-8, cut as the logger shortens
// a value), written in MS932.
void trace(const std::string& what) {
    // Checking the level first skips the shortening and the MS932 conversion when trace output is
    // off. Callers still build their argument before the call.
    if (Logger::isEnabled(Logger::TRACE)) {
        Logger::trace(toMs932("parse schedule_event" + Logger::shorten(what)), std::string(), 0);
    }
}

// Joins two bounds with an arrow in UTF-8, so "09:00" and "10:00" give "09:00 → 10:00". trace
// converts the arrow together with the rest of the line.
std::string interval(const std::string& start, const std::string& end) {
    return start + " → " + end;
}

// Document::createElement returns a new element, and the AutoPtr takes over its one reference. The
// element is released once the last AutoPtr or parent holding it lets go; appendChild takes a
// reference of its own.
Poco::AutoPtr<Poco::XML::Element> newElement(Poco::XML::Document& document,
                                             const std::string& name) {
    return document.createElement(name);
}

}  // namespace

// Reading ------------------------------------------------------------------------------------

std::shared_ptr<CybozuSchedule::Member> CybozuSchedule::Member::parse(Poco::XML::Node* node) {
    // Looks for a user, organization or facility child in that order and takes the first one
    // found. The type is the kind's position plus one, so a member holding a facility child with
    // id "7" gives type 3 and id "7". A member with several kinds keeps only the first.
    for (int32_t type = 1; type <= 3; ++type) {
        const char* kind = MEMBER_KINDS[type - 1];
        if (const Poco::XML::Element* child = childElement(node, kind)) {
            auto member = std::make_shared<Member>();
            trace(std::string(" > members > member(") + kind + ":" + attributeOf(child, "id") +
                  ")");
            member->type_ = type;
            member->id_ = attributeOf(child, "id");
            member->order_ = attributeOf(child, "order");
            return member;
        }
    }
    // No kind was found, so the node is rejected. Because CybozuSchedule::parse passes every child
    // of members here, one such child makes the whole event fail.
    throw std::logic_error(INVALID_NODE);
}

std::shared_ptr<CybozuSchedule::Customer> CybozuSchedule::Customer::parse(Poco::XML::Node* node) {
    trace(" > customer");
    auto customer = std::make_shared<Customer>();
    customer->name_ = attributeOf(node, "name");
    customer->zipcode_ = attributeOf(node, "zipcode");
    customer->address_ = attributeOf(node, "address");
    customer->map_ = attributeOf(node, "map");
    customer->route_ = attributeOf(node, "route");
    customer->routeTime_ = attributeOf(node, "route_time");
    customer->routeFare_ = attributeOf(node, "route_fare");
    customer->phone_ = attributeOf(node, "phone");
    return customer;
}

std::shared_ptr<CybozuSchedule::RepeatInfo::Condition> CybozuSchedule::RepeatInfo::Condition::parse(
    Poco::XML::Node* node) {
    auto condition = std::make_shared<Condition>();
    condition->type_ = attributeOf(node, "type");
    condition->startDate_ = attributeOf(node, "start_date");
    condition->endDate_ = attributeOf(node, "end_date");
    condition->startTime_ = attributeOf(node, "start_time");
    condition->endTime_ = attributeOf(node, "end_time");
    condition->day_ = attributeOf(node, "day");
    condition->week_ = attributeOf(node, "week");
    trace(" > repeat_info > condition(type:" + condition->type_ + ", day:" + condition->day_ +
          ", week:" + condition->week_ + ", " +
          interval(condition->startDate_, condition->endDate_) + "[" +
          interval(condition->startTime_, condition->endTime_) + "])");
    return condition;
}

std::shared_ptr<CybozuSchedule::RepeatInfo::ExclusiveDatetime>
CybozuSchedule::RepeatInfo::ExclusiveDatetime::parse(Poco::XML::Node* node) {
    auto exclusion = std::make_shared<ExclusiveDatetime>();
    exclusion->start_ = attributeOf(node, "start");
    exclusion->end_ = attributeOf(node, "end");
    trace(" > repeat_info > exclusive_datetimes > exclusive_datetime(" +
          interval(exclusion->start_, exclusion->end_) + ")");
    return exclusion;
}

std::shared_ptr<CybozuSchedule::RepeatInfo> CybozuSchedule::RepeatInfo::parse(
    Poco::XML::Node* node) {
    trace(" > repeat_info");
    auto info = std::make_shared<RepeatInfo>();
    // At most one condition is kept, the one childElement returns. Without it, condition_ stays
    // unset and toElement writes no condition.
    if (Poco::XML::Element* condition = childElement(node, "condition")) {
        info->condition_ = Condition::parse(condition);
    }
    if (Poco::XML::Element* exclusions = childElement(node, "exclusive_datetimes")) {
        trace(" > repeat_info > exclusive_datetimes");
        // Children other than exclusive_datetime are skipped. An empty container leaves the list
        // empty, so toElement later writes no exclusive_datetimes element for it.
        for (Poco::XML::Element* child : childElements(exclusions)) {
            if (child->nodeName() == "exclusive_datetime") {
                info->exclusiveDatetimes_.push_back(ExclusiveDatetime::parse(child));
            }
        }
    }
    return info;
}

std::shared_ptr<CybozuSchedule::DateTime> CybozuSchedule::DateTime::parse(Poco::XML::Node* node) {
    auto datetime = std::make_shared<DateTime>();
    datetime->start_ = attributeOf(node, "start");
    datetime->end_ = attributeOf(node, "end");
    // The facility id is kept per datetime, apart from the members list.
    datetime->facilityId_ = attributeOf(node, "facility_id");
    trace(" > when > datetime(" + interval(datetime->start_, datetime->end_) + ")");
    return datetime;
}

std::shared_ptr<CybozuSchedule::Date> CybozuSchedule::Date::parse(Poco::XML::Node* node) {
    auto date = std::make_shared<Date>();
    date->start_ = attributeOf(node, "start");
    date->end_ = attributeOf(node, "end");
    trace(" > when > date(" + interval(date->start_, date->end_) + ")");
    return date;
}

std::shared_ptr<CybozuSchedule::Follow> CybozuSchedule::Follow::parse(Poco::XML::Node* node) {
    auto follow = std::make_shared<Follow>();
    follow->id_ = attributeOf(node, "id");
    trace(" > follow(" + follow->id_ + ")");
    follow->version_ = attributeOf(node, "version");
    follow->text_ = attributeOf(node, "text");
    // The user id, name and date come from the nested creator child rather than from the follow
    // element itself, matching the creator element that toElement writes.
    const Poco::XML::Element* creator = childElement(node, "creator");
    follow->userId_ = attributeOf(creator, "user_id");
    follow->name_ = attributeOf(creator, "name");
    follow->date_ = attributeOf(creator, "date");
    return follow;
}

// Reads the event's own attributes first, then each optional child section. A section that is
// absent leaves its pointer unset or its list untouched.
std::shared_ptr<CybozuSchedule> CybozuSchedule::parse(Poco::XML::Node* node) {
    auto schedule = std::make_shared<CybozuSchedule>();
    trace("(" + attributeOf(node, "id") + ")");
    schedule->id_ = attributeOf(node, "id");
    schedule->eventType_ = attributeOf(node, "event_type");
    schedule->version_ = attributeOf(node, "version");
    schedule->publicType_ = attributeOf(node, "public_type");
    schedule->plan_ = attributeOf(node, "plan");
    schedule->detail_ = attributeOf(node, "detail");
    schedule->description_ = attributeOf(node, "description");
    schedule->timezone_ = attributeOf(node, "timezone");
    // Only the exact text "true" sets either flag; "1" or "TRUE" both give false.
    schedule->allday_ = attributeOf(node, "allday") == "true";
    schedule->startOnly_ = attributeOf(node, "start_only") == "true";

    if (Poco::XML::Element* members = childElement(node, "members")) {
        trace(" > members");
        // Every child element goes to Member::parse with no name check, unlike the loops below,
        // which filter on the node name.
        for (Poco::XML::Element* child : childElements(members)) {
            schedule->members_.push_back(Member::parse(child));
        }
    }
    if (Poco::XML::Element* customer = childElement(node, "customer")) {
        schedule->customer_ = Customer::parse(customer);
    }
    if (Poco::XML::Element* repeat = childElement(node, "repeat_info")) {
        schedule->repeatInfo_ = RepeatInfo::parse(repeat);
    }
    if (Poco::XML::Element* when = childElement(node, "when")) {
        trace(" > when");
        // datetime and date children may be interleaved, but each goes into its own list, so their
        // relative order is lost and toElement writes all datetimes before all dates. Other
        // children are skipped.
        for (Poco::XML::Element* child : childElements(when)) {
            if (child->nodeName() == "datetime") {
                schedule->datetimes_.push_back(DateTime::parse(child));
            } else if (child->nodeName() == "date") {
                schedule->dates_.push_back(Date::parse(child));
            }
        }
    }
    if (Poco::XML::Element* follows = childElement(node, "follows")) {
        trace(" > follows");
        for (Poco::XML::Element* child : childElements(follows)) {
            if (child->nodeName() == "follow") {
                schedule->follows_.push_back(Follow::parse(child));
            }
        }
    }
    return schedule;
}

// Writing ------------------------------------------------------------------------------------

Poco::AutoPtr<Poco::XML::Element> CybozuSchedule::Member::toElement(
    Poco::XML::Document& document) const {
    // The range check guards the MEMBER_KINDS index below; type 0 or 4 throws instead of reading
    // outside the three-entry array.
    if (type_ < 1 || type_ > 3) {
        throw std::logic_error(INVALID_MEMBER_TYPE);
    }
    // Nests the kind element inside a member element, the shape Member::parse reads back: a member
    // wrapping, for example, an organization element carrying id and order.
    Poco::AutoPtr<Poco::XML::Element> member = newElement(document, "member");
    Poco::AutoPtr<Poco::XML::Element> kind = newElement(document, MEMBER_KINDS[type_ - 1]);
    setAttributeIfNotEmpty(*kind, "id", id_);
    setAttributeIfNotEmpty(*kind, "order", order_);
    member->appendChild(kind);
    return member;
}

Poco::AutoPtr<Poco::XML::Element> CybozuSchedule::Customer::toElement(
    Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> customer = newElement(document, "customer");
    setAttributeIfNotEmpty(*customer, "name", name_);
    setAttributeIfNotEmpty(*customer, "zipcode", zipcode_);
    setAttributeIfNotEmpty(*customer, "address", address_);
    setAttributeIfNotEmpty(*customer, "map", map_);
    setAttributeIfNotEmpty(*customer, "route", route_);
    setAttributeIfNotEmpty(*customer, "route_time", routeTime_);
    setAttributeIfNotEmpty(*customer, "route_fare", routeFare_);
    setAttributeIfNotEmpty(*customer, "phone", phone_);
    return customer;
}

Poco::AutoPtr<Poco::XML::Element> CybozuSchedule::RepeatInfo::Condition::toElement(
    Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> condition = newElement(document, "condition");
    setAttributeIfNotEmpty(*condition, "type", type_);
    setAttributeIfNotEmpty(*condition, "start_date", startDate_);
    setAttributeIfNotEmpty(*condition, "end_date", endDate_);
    setAttributeIfNotEmpty(*condition, "start_time", startTime_);
    setAttributeIfNotEmpty(*condition, "end_time", endTime_);
    setAttributeIfNotEmpty(*condition, "day", day_);
    setAttributeIfNotEmpty(*condition, "week", week_);
    return condition;
}

Poco::AutoPtr<Poco::XML::Element> CybozuSchedule::RepeatInfo::ExclusiveDatetime::toElement(
    Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> exclusion = newElement(document, "exclusive_datetime");
    setAttributeIfNotEmpty(*exclusion, "start", start_);
    setAttributeIfNotEmpty(*exclusion, "end", end_);
    return exclusion;
}

Poco::AutoPtr<Poco::XML::Element> CybozuSchedule::RepeatInfo::toElement(
    Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> info = newElement(document, "repeat_info");
    // The condition is written before the exclusions. The exclusive_datetimes container is left
    // out when the list is empty.
    if (condition_) {
        info->appendChild(condition_->toElement(document));
    }
    if (!exclusiveDatetimes_.empty()) {
        Poco::AutoPtr<Poco::XML::Element> exclusions = newElement(document, "exclusive_datetimes");
        for (const auto& exclusion : exclusiveDatetimes_) {
            exclusions->appendChild(exclusion->toElement(document));
        }
        info->appendChild(exclusions);
    }
    return info;
}

Poco::AutoPtr<Poco::XML::Element> CybozuSchedule::DateTime::toElement(
    Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> datetime = newElement(document, "datetime");
    setAttributeIfNotEmpty(*datetime, "start", start_);
    setAttributeIfNotEmpty(*datetime, "end", end_);
    setAttributeIfNotEmpty(*datetime, "facility_id", facilityId_);
    return datetime;
}

Poco::AutoPtr<Poco::XML::Element> CybozuSchedule::Date::toElement(
    Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> date = newElement(document, "date");
    setAttributeIfNotEmpty(*date, "start", start_);
    setAttributeIfNotEmpty(*date, "end", end_);
    return date;
}

Poco::AutoPtr<Poco::XML::Element> CybozuSchedule::Follow::toElement(
    Poco::XML::Document& document) const {
    Poco::AutoPtr<Poco::XML::Element> follow = newElement(document, "follow");
    setAttributeIfNotEmpty(*follow, "id", id_);
    setAttributeIfNotEmpty(*follow, "version", version_);
    setAttributeIfNotEmpty(*follow, "text", text_);
    // A creator element is appended to every follow, whatever its three fields hold.
    Poco::AutoPtr<Poco::XML::Element> creator = newElement(document, "creator");
    setAttributeIfNotEmpty(*creator, "user_id", userId_);
    setAttributeIfNotEmpty(*creator, "name", name_);
    setAttributeIfNotEmpty(*creator, "date", date_);
    follow->appendChild(creator);
    return follow;
}

Poco::AutoPtr<Poco::XML::Element> CybozuSchedule::toElement(Poco::XML::Document& document,
                                                            bool withFollows) const {
    Poco::AutoPtr<Poco::XML::Element> event = newElement(document, "schedule_event");
    setAttributeIfNotEmpty(*event, "id", id_);
    setAttributeIfNotEmpty(*event, "event_type", eventType_);
    setAttributeIfNotEmpty(*event, "version", version_);
    setAttributeIfNotEmpty(*event, "public_type", publicType_);
    setAttributeIfNotEmpty(*event, "plan", plan_);
    setAttributeIfNotEmpty(*event, "detail", detail_);
    setAttributeIfNotEmpty(*event, "description", description_);
    setAttributeIfNotEmpty(*event, "timezone", timezone_);
    // allday and start_only are always set, through flagText. The text attributes above go through
    // setAttributeIfNotEmpty instead.
    event->setAttribute("allday", flagText(allday_));
    event->setAttribute("start_only", flagText(startOnly_));

    // Children are appended in a fixed order: members, customer, repeat_info, when, follows. A
    // members container is written only when there is at least one member.
    if (!members_.empty()) {
        Poco::AutoPtr<Poco::XML::Element> members = newElement(document, "members");
        for (const auto& member : members_) {
            members->appendChild(member->toElement(document));
        }
        event->appendChild(members);
    }
    if (customer_) {
        event->appendChild(customer_->toElement(document));
    }
    if (repeatInfo_) {
        event->appendChild(repeatInfo_->toElement(document));
    }
    // when is written if either list has entries, with datetimes ahead of dates whatever their
    // order in the parsed XML.
    if (!datetimes_.empty() || !dates_.empty()) {
        Poco::AutoPtr<Poco::XML::Element> when = newElement(document, "when");
        for (const auto& datetime : datetimes_) {
            when->appendChild(datetime->toElement(document));
        }
        for (const auto& date : dates_) {
            when->appendChild(date->toElement(document));
        }
        event->appendChild(when);
    }
    // Follows are written only on request; with withFollows false they are dropped even when
    // present, so parsing the output then yields no follows.
    if (withFollows && !follows_.empty()) {
        Poco::AutoPtr<Poco::XML::Element> follows = newElement(document, "follows");
        for (const auto& follow : follows_) {
            follows->appendChild(follow->toElement(document));
        }
        event->appendChild(follows);
    }
    return event;
}

}  // namespace Qmsy::Entity
