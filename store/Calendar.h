// One row of table calendar: a user's calendar data kept by the synchronisation program.
#pragma once

#include <cstdint>
#include <string>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// The calendar data and its cache text, stored and returned unchanged.
class Calendar : public AbstractBaseEntity {
  public:
    static constexpr char TABLE_NAME[] = "calendar";

    Calendar() = default;
    ~Calendar() override { clear(); }
    Calendar(const Calendar&) = default;
    Calendar& operator=(const Calendar&) = default;

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getStatus() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    int32_t getUsersId() const { return usersId_; }
    void setUsersId(int32_t usersId) { usersId_ = usersId; }
    const std::string& getData() const { return data_; }
    void setData(const std::string& data) { data_ = data; }
    const std::string& getCache() const { return cache_; }
    void setCache(const std::string& cache) { cache_ = cache; }
    // Database local time, "YYYY-MM-DD HH:MM:SS".
    const std::string& getRegisterDatetime() const { return registerDatetime_; }
    void setRegisterDatetime(const std::string& value) { registerDatetime_ = value; }
    const std::string& getUpdateDatetime() const { return updateDatetime_; }
    void setUpdateDatetime(const std::string& value) { updateDatetime_ = value; }
    int32_t getVersionNo() const { return versionNo_; }
    void setVersionNo(int32_t versionNo) { versionNo_ = versionNo; }

    // Every number 0, every text empty.
    void clear();

  private:
    int32_t id_ = 0;
    int32_t status_ = 0;
    int32_t usersId_ = 0;
    std::string data_;
    std::string cache_;
    std::string registerDatetime_;
    std::string updateDatetime_;
    int32_t versionNo_ = 0;
};

}  // namespace Qmsy::DB
