#include "store/SessionService.h"

#include "store/PathResolver.h"
#include "store/PathType.h"
#include "store/WriteTransaction.h"

namespace Qmsy::Service {

DB::SessionDAO& SessionService::getSessionDao() {
    sessionDao_.open(PathResolver::getPath(PathType::SESSION_DB));
    return sessionDao_;
}

void SessionService::saveSession(const DB::Session& row) {
    clx::unique_lock<clx::mutex> lock(mutex());
    DB::SessionDAO& dao = getSessionDao();
    DB::WriteTransaction transaction(dao);
    dao.save(row);
    transaction.end();
}

void SessionService::removeSession(int32_t id) {
    clx::unique_lock<clx::mutex> lock(mutex());
    DB::SessionDAO& dao = getSessionDao();
    DB::WriteTransaction transaction(dao);
    dao.remove(id);
    transaction.end();
}

std::shared_ptr<DB::Session> SessionService::findByUsersId(int32_t usersId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    auto row = getSessionDao().findByUsersId(usersId);
    if (row->getId() == 0) {
        row->setUsersId(usersId);
    }
    return row;
}

std::shared_ptr<DB::Session> SessionService::findBySessionId(const std::string& sessionId) {
    clx::unique_lock<clx::mutex> lock(mutex());
    auto row = getSessionDao().findBySessionId(sessionId);
    if (row->getId() == 0) {
        row->setSessionId(sessionId);
    }
    return row;
}

}  // namespace Qmsy::Service
