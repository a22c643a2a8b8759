// The record of one groupware schedule.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "client/tamber/entity/HvTVisitItem.h"

namespace Qmsy::Entity {

// "{" + the elements in set order joined by "," + "}"; "{}" for an empty set.
std::string setToText(const std::set<std::string>& values);

// One schedule as the groupware holds it: dates and times, texts, flags, disclosure, repeat
// rule, participants, visitors and the date sets of its occurrences. Strings hold the
// groupware's UTF-8 text unchanged; dates are "yyyymmdd". A plain value: copies share
// nothing. The sets and the visitor map are filled and read in place.
class HvTSchUser {
  public:
    HvTSchUser();
    HvTSchUser(const HvTSchUser&) = default;
    HvTSchUser& operator=(const HvTSchUser&) = default;
    HvTSchUser(HvTSchUser&&) = default;
    HvTSchUser& operator=(HvTSchUser&&) = default;
    virtual ~HvTSchUser();

    // User ids of the participants.
    std::set<std::string> pids;
    // User ids sent back as the form field "otherto".
    std::set<std::string> otherTo;
    // Occurrence dates of a repeat on listed dates ("r").
    std::set<std::string> dates;
    // Visitor entries by their position ("1", "2", ...), the suffix of their form fields.
    std::map<std::string, HvTVisitItem> visit;
    // Every occurrence date of the repeat rule.
    std::set<std::string> repeatDates;
    // The deletion dates as the groupware had them at the last deletion-date listing.
    std::set<std::string> serverDeleteDates;
    // Dates of deleted occurrences.
    std::set<std::string> deleteDates;
    // User ids allowed to see a schedule whose public level is "permission".
    std::set<std::string> permitUser;

    const std::string& getId() const { return id_; }
    void setId(const std::string& value) { id_ = value; }
    const std::string& getStartDate() const { return startDate_; }
    void setStartDate(const std::string& value) { startDate_ = value; }
    const std::string& getEndDate() const { return endDate_; }
    void setEndDate(const std::string& value) { endDate_ = value; }
    const std::string& getStartTime() const { return startTime_; }
    void setStartTime(const std::string& value) { startTime_ = value; }
    const std::string& getEndTime() const { return endTime_; }
    void setEndTime(const std::string& value) { endTime_ = value; }
    bool getAllDay() const { return allDay_; }
    void setAllDay(bool value) { allDay_ = value; }
    const std::string& getEvent() const { return event_; }
    void setEvent(const std::string& value) { event_ = value; }
    const std::string& getDetail() const { return detail_; }
    void setDetail(const std::string& value) { detail_ = value; }
    const std::string& getPlace() const { return place_; }
    void setPlace(const std::string& value) { place_ = value; }
    const std::string& getOther() const { return other_; }
    void setOther(const std::string& value) { other_ = value; }
    const std::string& getMemo() const { return memo_; }
    void setMemo(const std::string& value) { memo_ = value; }
    const std::string& getOutFlg() const { return outFlg_; }
    void setOutFlg(const std::string& value) { outFlg_ = value; }
    const std::string& getReserve() const { return reserve_; }
    void setReserve(const std::string& value) { reserve_ = value; }
    const std::string& getRankFlg() const { return rankFlg_; }
    void setRankFlg(const std::string& value) { rankFlg_ = value; }
    const std::string& getFlag() const { return flag_; }
    void setFlag(const std::string& value) { flag_ = value; }
    const std::string& getO365TeamsFlg() const { return o365_teams_flg_; }
    void setO365TeamsFlg(const std::string& value) { o365_teams_flg_ = value; }
    const std::string& getLevel() const { return level_; }
    void setLevel(const std::string& value) { level_ = value; }
    const std::string& getPublicLevel() const { return publicLevel_; }
    void setPublicLevel(const std::string& value) { publicLevel_ = value; }
    const std::string& getIconNo() const { return iconNo_; }
    void setIconNo(const std::string& value) { iconNo_ = value; }
    const std::string& getApprovReq() const { return approvReq_; }
    void setApprovReq(const std::string& value) { approvReq_ = value; }
    const std::string& getAprvMailNotice() const { return aprvMailNotice_; }
    void setAprvMailNotice(const std::string& value) { aprvMailNotice_ = value; }
    const std::string& getInterval() const { return interval_; }
    void setInterval(const std::string& value) { interval_ = value; }
    const std::string& getTagColor() const { return tagColor_; }
    void setTagColor(const std::string& value) { tagColor_ = value; }
    const std::string& getAlarm() const { return alarm_; }
    void setAlarm(const std::string& value) { alarm_ = value; }
    const std::string& getAlarmTime() const { return alarmTime_; }
    void setAlarmTime(const std::string& value) { alarmTime_ = value; }
    const std::string& getAccessMod() const { return accessMod_; }
    void setAccessMod(const std::string& value) { accessMod_ = value; }
    const std::string& getAccessDel() const { return accessDel_; }
    void setAccessDel(const std::string& value) { accessDel_ = value; }
    const std::string& getRepeat() const { return repeat_; }
    void setRepeat(const std::string& value) { repeat_ = value; }
    const std::string& getEveryWeekDay() const { return everyWeekDay_; }
    void setEveryWeekDay(const std::string& value) { everyWeekDay_ = value; }
    const std::string& getEveryWeek() const { return everyWeek_; }
    void setEveryWeek(const std::string& value) { everyWeek_ = value; }
    const std::string& getSchColor() const { return schColor_; }
    void setSchColor(const std::string& value) { schColor_ = value; }
    const std::string& getVisitContact() const { return visitContact_; }
    void setVisitContact(const std::string& value) { visitContact_ = value; }
    const std::string& getVisitLocation() const { return visitLocation_; }
    void setVisitLocation(const std::string& value) { visitLocation_ = value; }
    const std::string& getVisitLocationDtl() const { return visitLocationDtl_; }
    void setVisitLocationDtl(const std::string& value) { visitLocationDtl_ = value; }
    const std::string& getVisitNote() const { return visitNote_; }
    void setVisitNote(const std::string& value) { visitNote_ = value; }
    const std::string& getCreTime() const { return creTime_; }
    void setCreTime(const std::string& value) { creTime_ = value; }
    const std::string& getUpdTime() const { return updTime_; }
    void setUpdTime(const std::string& value) { updTime_ = value; }
    bool getDeleteDatesFlg() const { return deleteDatesFlg_; }
    void setDeleteDatesFlg(bool value) { deleteDatesFlg_ = value; }
    int32_t getFreqCount() const { return freqCount_; }
    void setFreqCount(int32_t value) { freqCount_ = value; }
    const std::string& getEntry() const { return entry_; }
    void setEntry(const std::string& value) { entry_ = value; }

    // `id` is not empty.
    bool hasId() const;
    // `repeat` is not empty.
    bool isRepeat() const;
    // `repeat` is "r".
    bool isRandomRepeat() const;
    // `repeat` is neither empty nor "r".
    bool isPeriodicRepeat() const;
    // Marked all-day, or without start and end time.
    bool isAllDay() const;
    // A weekly repeat every n > 1 weeks on at least two weekdays of a seven-day mask.
    bool isWeeklyIntervalMultiDay() const;
    // A yearly repeat whose interval is a whole number above 1.
    bool isYearlyInterval() const;
    // The latest occurrence date that is not deleted; empty without repeat or when every
    // occurrence is deleted.
    std::string getLastRepeatDate() const;
    // Both records cover the same dates and, when either is timed, the same times.
    bool isSameSpan(const HvTSchUser& other) const;
    // "TYPE[..] START[..] END[..]", followed for a periodic repeat by its kind, weekday
    // mask, interval and number of deleted dates; for logs.
    std::string describeRepeat() const;

  private:
    std::string id_;
    std::string startDate_;
    std::string endDate_;
    std::string startTime_;
    std::string endTime_;
    bool allDay_ = false;
    std::string event_;
    std::string detail_;
    std::string place_;
    std::string other_;
    std::string memo_;
    std::string outFlg_;
    std::string reserve_;
    std::string rankFlg_;
    std::string flag_;
    std::string o365_teams_flg_;
    std::string level_;
    std::string publicLevel_;
    std::string iconNo_;
    std::string approvReq_;
    std::string aprvMailNotice_;
    std::string interval_;
    std::string tagColor_;
    std::string alarm_;
    std::string alarmTime_;
    std::string accessMod_;
    std::string accessDel_;
    std::string repeat_;
    std::string everyWeekDay_;
    std::string everyWeek_;
    std::string schColor_;
    std::string visitContact_;
    std::string visitLocation_;
    std::string visitLocationDtl_;
    std::string visitNote_;
    std::string creTime_;
    std::string updTime_;
    bool deleteDatesFlg_ = false;
    int32_t freqCount_ = -1;
    std::string entry_;
};

// The record's text form for diagnostics; the event, detail, place, other, memo, visit
// location details and visit note are written in MS932.
std::ostream& operator<<(std::ostream& os, const HvTSchUser& schedule);

}  // namespace Qmsy::Entity
