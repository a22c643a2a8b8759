// One row of table system: a setting stored under a code "<section>.<key>".
#pragma once

#include <cstdint>
#include <string>

namespace Qmsy::DB {

// The system row. Status is stored and returned unchanged; version_no is never written by
// this program (NULL in the rows it inserts, read as 0).
class System {
  public:
    static constexpr char TABLE_NAME[] = "system";

    System();
    virtual ~System() = default;
    System(const System&) = default;
    System& operator=(const System&) = default;

    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t getStatus() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    const std::string& getCode() const { return code_; }
    void setCode(const std::string& code) { code_ = code; }
    const std::string& getValue() const { return value_; }
    void setValue(const std::string& value) { value_ = value; }
    int32_t getVersionNo() const { return versionNo_; }
    void setVersionNo(int32_t versionNo) { versionNo_ = versionNo; }

    // Numbers 0, texts empty: a new row's state.
    void clear();

  private:
    int32_t id_;
    int32_t status_;
    std::string code_;
    std::string value_;
    int32_t versionNo_;
};

}  // namespace Qmsy::DB
