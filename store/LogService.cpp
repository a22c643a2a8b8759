/*
 * Routes each log write and each history query to a month's database file, chosen from the store
 * clock in local time: users id 0 goes to the month's system file, a positive id to that user's
 * file. Writes go through writer_, reopened on the current month's file on each call and wrapped
 * in a write transaction. Queries go through dao_, which keeps the current month open with the
 * previous month attached and is reselected only when the computed path changes. Every public
 * method takes the service mutex first, which selectDao requires.
 */
#include "store/LogService.h"

#include <stdexcept>

#include "runtime/Logger.h"
#include "store/Clock.h"
#include "store/FormatInt.h"
#include "store/PathResolver.h"
#include "store/ServiceManager.h"
#include "store/WriteTransaction.h"

namespace Qmsy::Service {

namespace {

// The store clock's current time, local.
std::tm localNow() {
    // nowMillis is divided by 1000 to get whole seconds for time_t; localtime_r then fills the
    // fields in the process's local zone.
    const time_t now = static_cast<time_t>(DB::Clock::nowMillis() / 1000);
    std::tm fields{};
    localtime_r(&now, &fields);
    return fields;
}

// The first day of the calendar month before `fields`' month.
std::tm previousMonth(std::tm fields) {
    // Day 1 keeps the fields a real day of the earlier month, which may be shorter; only year and
    // month reach the file name.
    fields.tm_mday = 1;
    // January (tm_mon 0) steps back to December (11) of the year before; any other month is just
    // decremented.
    if (fields.tm_mon == 0) {
        fields.tm_mon = 11;
        fields.tm_year -= 1;
    } else {
        fields.tm_mon -= 1;
    }
    return fields;
}

std::string monthText(const std::tm& fields) {
    char buffer[1024];
    // With MONTH_FORMAT the text is six characters. strftime returns 0 when the text does not fit,
    // and that is turned into an exception rather than an empty directory name.
    if (std::strftime(buffer, sizeof buffer, LogService::MONTH_FORMAT, &fields) == 0) {
        throw std::runtime_error("temporary buffer is overflow");
    }
    return buffer;
}

}  // namespace

std::string LogService::filePath(int32_t usersId, const std::tm& month) {
    // Only 0 is tested here. A negative id reaches usersIdPart, which throws before getTwoPartPath
    // runs, so no user path is built for it.
    if (usersId == 0) {
        return PathResolver::getPartPath(PathType::SYSTEM_LOG_DB, monthText(month));
    }
    return PathResolver::getTwoPartPath(PathType::USER_LOG_DB, monthText(month),
                                        PathResolver::usersIdPart(usersId));
}

DB::LogDAO& LogService::selectDao(int32_t usersId) {
    const std::tm now = localNow();
    const std::string path = filePath(usersId, now);
    // A path equal to the last successful selection reuses the open file and its attachment, so a
    // month change is noticed on the first query after it.
    if (path == selectedPath_) {
        return dao_;
    }
    Logger::debug("LogService::selectDao()", path);
    // Cleared before open and attach, so if either throws, the next call finds no stale path and
    // selects again.
    selectedPath_.clear();
    dao_.open(path);
    dao_.attach(filePath(usersId, previousMonth(now)));
    selectedPath_ = path;
    return dao_;
}

void LogService::write(int32_t level, const std::string& code, const std::string& message,
                       int32_t type, int32_t usersId, int32_t /*line*/, const std::string& /*file*/,
                       const std::string& /*function*/) {
    // The lock serialises every use of this service, including the shared writer_.
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("LogService::write()");
    DB::Log row;
    row.setStatus(STATUS_WRITTEN);
    row.setUserId(usersId);
    row.setType(type);
    row.setLevel(level);
    row.setCode(code);
    row.setMessage(message);
    row.setProcess(ServiceManager::getInstance().getProcessName());
    // Opened on the current month's file alone on every call, so a write made after the month
    // changes lands in the new file.
    writer_.open(filePath(usersId, localNow()));
    DB::WriteTransaction transaction(writer_);
    writer_.insert(row);
    // end runs only after insert has returned without throwing.
    transaction.end();
}

// Each level wrapper only fixes the level and forwards every other argument to write unchanged.
void LogService::fatal(const std::string& code, const std::string& message, int32_t type,
                       int32_t usersId, int32_t line, const std::string& file,
                       const std::string& function) {
    write(LEVEL_FATAL, code, message, type, usersId, line, file, function);
}

void LogService::error(const std::string& code, const std::string& message, int32_t type,
                       int32_t usersId, int32_t line, const std::string& file,
                       const std::string& function) {
    write(LEVEL_ERROR, code, message, type, usersId, line, file, function);
}

void LogService::warn(const std::string& code, const std::string& message, int32_t type,
                      int32_t usersId, int32_t line, const std::string& file,
                      const std::string& function) {
    write(LEVEL_WARN, code, message, type, usersId, line, file, function);
}

void LogService::info(const std::string& code, const std::string& message, int32_t type,
                      int32_t usersId, int32_t line, const std::string& file,
                      const std::string& function) {
    write(LEVEL_INFO, code, message, type, usersId, line, file, function);
}

void LogService::debug(const std::string& code, const std::string& message, int32_t type,
                       int32_t usersId, int32_t line, const std::string& file,
                       const std::string& function) {
    write(LEVEL_DEBUG, code, message, type, usersId, line, file, function);
}

void LogService::trace(const std::string& code, const std::string& message, int32_t type,
                       int32_t usersId, int32_t line, const std::string& file,
                       const std::string& function) {
    write(LEVEL_TRACE, code, message, type, usersId, line, file, function);
}

int32_t LogService::countForUser(int32_t usersId, int32_t type, int32_t level, int32_t days) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("LogService::countForUser()");
    // An id of 0 selects the system files here, as it does in write.
    return selectDao(usersId).countForUser(usersId, type, level, days);
}

int32_t LogService::countForUserSince(int32_t usersId, int32_t type, int32_t level,
                                      const std::string& since, int32_t days) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("LogService::countForUserSince()");
    return selectDao(usersId).countForUserSince(usersId, type, level, since, days);
}

std::shared_ptr<DB::LogList> LogService::listForUser(int32_t usersId, int32_t type, int32_t level,
                                                     int32_t limit, int32_t offset, int32_t days) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("LogService::listForUser()");
    return selectDao(usersId).listForUser(usersId, type, level, limit, offset, days);
}

int32_t LogService::countAll(int32_t type, int32_t level, int32_t days) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("LogService::countAll()");
    // Users id 0 always selects the system files, so these queries never read a user's file.
    return selectDao(0).countAll(type, level, days);
}

std::shared_ptr<DB::LogList> LogService::listAll(int32_t type, int32_t level, int32_t limit,
                                                 int32_t offset, int32_t days) {
    clx::unique_lock<clx::mutex> lock(mutex());
    Logger::trace("LogService::listAll()");
    return selectDao(0).listAll(type, level, limit, offset, days);
}

}  // namespace Qmsy::Service
