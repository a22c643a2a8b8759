// One row of table log: an event for people to see, kept in monthly files.
#pragma once

#include <cstdint>
#include <string>

#include "store/AbstractBaseEntity.h"

namespace Qmsy::DB {

// The log row. Its code is a category part and a detail part ("11" + "00"), to which a
// writer may append the event's message code ("1100" + "0012"). Levels run from 10 (trace)
// to 60 (fatal); user id 0 means an event of no user. Date-times are the database's local
// time, "YYYY-MM-DD HH:MM:SS".
class Log : public AbstractBaseEntity {
  public:
    static constexpr char TABLE_NAME[] = "log";

    static constexpr char CODE_CATEGORY_10[] = "10";
    static constexpr char CODE_CATEGORY_11[] = "11";
    static constexpr char CODE_CATEGORY_12[] = "12";
    static constexpr char CODE_CATEGORY_20[] = "20";
    static constexpr char CODE_DETAIL_00[] = "00";
    static constexpr char CODE_DETAIL_10[] = "10";

    Log();

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getStatus() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    int32_t getUserId() const { return userId_; }
    void setUserId(int32_t userId) { userId_ = userId; }
    int32_t getType() const { return type_; }
    void setType(int32_t type) { type_ = type; }
    int32_t getLevel() const { return level_; }
    void setLevel(int32_t level) { level_ = level; }
    std::string getCode() const { return code_; }
    void setCode(const std::string& code) { code_ = code; }
    std::string getMessage() const { return message_; }
    void setMessage(const std::string& message) { message_ = message; }
    std::string getRegisterDatetime() const { return registerDatetime_; }
    void setRegisterDatetime(const std::string& value) { registerDatetime_ = value; }
    std::string getUpdateDatetime() const { return updateDatetime_; }
    void setUpdateDatetime(const std::string& value) { updateDatetime_ = value; }
    std::string getProcess() const { return process_; }
    void setProcess(const std::string& process) { process_ = process; }
    int32_t getLine() const { return line_; }
    void setLine(int32_t line) { line_ = line; }
    std::string getFile() const { return file_; }
    void setFile(const std::string& file) { file_ = file; }
    std::string getFunction() const { return function_; }
    void setFunction(const std::string& function) { function_ = function; }
    int32_t getVersionNo() const { return versionNo_; }
    void setVersionNo(int32_t versionNo) { versionNo_ = versionNo; }

    // Puts every field back to a new row's: numbers 0, texts empty.
    void clear();

  private:
    int32_t id_;
    int32_t status_;
    int32_t userId_;
    int32_t type_;
    int32_t level_;
    std::string code_;
    std::string message_;
    std::string registerDatetime_;
    std::string updateDatetime_;
    std::string process_;
    int32_t line_;
    std::string file_;
    std::string function_;
    int32_t versionNo_;
};

}  // namespace Qmsy::DB
