// The service through which log rows are written, counted and listed.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "store/AbstractBaseService.h"
#include "store/jrv/src/LogDAO.h"

namespace Qmsy::Service {

class ServiceManager;

// Writes one row per event into the current month's file of a user (users id above 0) or
// into the month's "system" file (users id 0; a negative one is refused with
// Qmsy::DB::SelectException "ID IS NULL"), and counts and lists rows of that file
// together with the previous month's, newest first, for the history pages. The month is
// taken from the store's clock (Qmsy::DB::Clock) in local time. Built only by the
// ServiceManager; every operation holds the service's mutex and throws clx::system_error
// "pthread_mutex_lock", the path resolver's filesystem_error and the data layer's
// exceptions.
class LogService : public AbstractBaseService {
  public:
    // strftime format of a month directory's name.
    static constexpr char MONTH_FORMAT[] = "%Y%m";
    // Status of every row this program writes.
    static constexpr int32_t STATUS_WRITTEN = 10;

    static constexpr int32_t LEVEL_TRACE = 10;
    static constexpr int32_t LEVEL_DEBUG = 20;
    static constexpr int32_t LEVEL_INFO = 30;
    static constexpr int32_t LEVEL_WARN = 40;
    static constexpr int32_t LEVEL_ERROR = 50;
    static constexpr int32_t LEVEL_FATAL = 60;

    ~LogService() override = default;

    // Inserts one row (status 10, the process name of the ServiceManager, NULL when that is
    // empty) into the month's file of `usersId`, inside a write transaction that locks that
    // file alone. `line`, `file`
    // and `function` are taken for the callers' sake and not stored.
    void write(int32_t level, const std::string& code, const std::string& message, int32_t type,
               int32_t usersId, int32_t line = 0, const std::string& file = std::string(),
               const std::string& function = std::string());
    // write at levels 60, 50, 40, 30, 20 and 10.
    void fatal(const std::string& code, const std::string& message, int32_t type, int32_t usersId,
               int32_t line = 0, const std::string& file = std::string(),
               const std::string& function = std::string());
    void error(const std::string& code, const std::string& message, int32_t type, int32_t usersId,
               int32_t line = 0, const std::string& file = std::string(),
               const std::string& function = std::string());
    void warn(const std::string& code, const std::string& message, int32_t type, int32_t usersId,
              int32_t line = 0, const std::string& file = std::string(),
              const std::string& function = std::string());
    void info(const std::string& code, const std::string& message, int32_t type, int32_t usersId,
              int32_t line = 0, const std::string& file = std::string(),
              const std::string& function = std::string());
    void debug(const std::string& code, const std::string& message, int32_t type, int32_t usersId,
               int32_t line = 0, const std::string& file = std::string(),
               const std::string& function = std::string());
    void trace(const std::string& code, const std::string& message, int32_t type, int32_t usersId,
               int32_t line = 0, const std::string& file = std::string(),
               const std::string& function = std::string());

    // The LogDAO operations of the same names over the user's files (this month and the
    // previous one). type and level are lower bounds; days is negative for a window into
    // the past (-7: the last seven days); a limit of 0 or less lists every row.
    int32_t countForUser(int32_t usersId, int32_t type, int32_t level, int32_t days);
    int32_t countForUserSince(int32_t usersId, int32_t type, int32_t level,
                              const std::string& since, int32_t days);
    std::shared_ptr<DB::LogList> listForUser(int32_t usersId, int32_t type, int32_t level,
                                             int32_t limit, int32_t offset, int32_t days);
    // The same over the "system" files, never a user's.
    int32_t countAll(int32_t type, int32_t level, int32_t days);
    std::shared_ptr<DB::LogList> listAll(int32_t type, int32_t level, int32_t limit, int32_t offset,
                                         int32_t days);

  private:
    friend class ServiceManager;
    LogService() = default;

    // The data-access object pointed at the current month's file of `usersId` (created with
    // its table when missing) with the previous month's file attached when it exists; both
    // month directories exist afterwards. The files stay selected while the calls name the
    // same file; a failure leaves nothing selected, so the next call selects again.
    // REQUIRES: mutex held.
    DB::LogDAO& selectDao(int32_t usersId);
    // The month's file of `usersId`: data/log/<month>/system for 0, .../<usersId> otherwise.
    static std::string filePath(int32_t usersId, const std::tm& month);

    DB::LogDAO dao_;
    // Writes into the current month's file alone: a write transaction on a connection with
    // the previous month attached would also lock that file, and wait while another program
    // holds it.
    DB::LogDAO writer_;
    // The file the data-access object holds with its attachment; empty when none.
    std::string selectedPath_;
};

}  // namespace Qmsy::Service
