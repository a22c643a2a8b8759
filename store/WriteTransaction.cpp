/*
 * Begins a transaction on construction, commits it in end() and abandons it on destruction
 * otherwise.
 */
#include "store/WriteTransaction.h"

#include "store/jrv/src/AbstractBaseDAO.h"

namespace Qmsy::DB {

WriteTransaction::WriteTransaction(AbstractBaseDAO& dao) : dao_(dao) {
    dao_.beginTransaction();
}

WriteTransaction::~WriteTransaction() {
    if (!ended_) {
        dao_.abandonTransaction();
    }
}

// ended_ is set only after the commit returns, so a throwing commit is still abandoned.
void WriteTransaction::end() {
    dao_.endTransaction();
    ended_ = true;
}

}  // namespace Qmsy::DB
