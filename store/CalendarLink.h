// One row of table calendar_link: a link kept by the synchronisation program between an
// item of the groupware and an item of the outside calendar.
#pragma once

#include <cstdint>
#include <string>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// Links one item (id and type text) with a peer item; the status and the three time texts
// are stored and compared unchanged.
class CalendarLink : public AbstractBaseEntity {
  public:
    static constexpr char TABLE_NAME[] = "calendar_link";
    // Type texts of the linked items.
    static constexpr char TYPE_ICALENDAR[] = "ICALENDAR";
    static constexpr char TYPE_HALVERNS[] = "HALVERNS";
    // Kind texts of the links.
    static constexpr char KIND_SINGLE_TO_SINGLE[] = "SINGLE_TO_SINGLE";
    static constexpr char KIND_SINGLE_TO_MULTI[] = "SINGLE_TO_MULTI";

    CalendarLink() = default;
    ~CalendarLink() override { clear(); }
    CalendarLink(const CalendarLink&) = default;
    CalendarLink& operator=(const CalendarLink&) = default;

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getStatus() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    int32_t getUsersId() const { return usersId_; }
    void setUsersId(int32_t usersId) { usersId_ = usersId; }
    const std::string& getLinkId() const { return linkId_; }
    void setLinkId(const std::string& linkId) { linkId_ = linkId; }
    const std::string& getLinkType() const { return linkType_; }
    void setLinkType(const std::string& linkType) { linkType_ = linkType; }
    const std::string& getPearId() const { return pearId_; }
    void setPearId(const std::string& pearId) { pearId_ = pearId; }
    const std::string& getPearType() const { return pearType_; }
    void setPearType(const std::string& pearType) { pearType_ = pearType; }
    const std::string& getUpdateTz() const { return updateTz_; }
    void setUpdateTz(const std::string& updateTz) { updateTz_ = updateTz; }
    const std::string& getStartTz() const { return startTz_; }
    void setStartTz(const std::string& startTz) { startTz_ = startTz; }
    const std::string& getEndTz() const { return endTz_; }
    void setEndTz(const std::string& endTz) { endTz_ = endTz; }
    int32_t getVersionNo() const { return versionNo_; }
    void setVersionNo(int32_t versionNo) { versionNo_ = versionNo; }

    // Every number 0, every text empty.
    void clear();

  private:
    int32_t id_ = 0;
    int32_t status_ = 0;
    int32_t usersId_ = 0;
    std::string linkId_;
    std::string linkType_;
    std::string pearId_;
    std::string pearType_;
    std::string updateTz_;
    std::string startTz_;
    std::string endTz_;
    int32_t versionNo_ = 0;
};

}  // namespace Qmsy::DB
