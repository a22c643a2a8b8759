// A write transaction on a data-access object's connection, rolled back unless ended.
#pragma once

namespace Qmsy::DB {

class AbstractBaseDAO;

// Begins a write transaction on construction ("BEGIN IMMEDIATE TRANSACTION") and commits it
// with end() ("END TRANSACTION"). When the scope is left without a successful end(), for
// instance because a statement threw, the transaction is rolled back, so the connection
// never keeps a lock that blocks the synchronisation program.
//
//     WriteTransaction transaction(dao);
//     dao.save(row);
//     transaction.end();
class WriteTransaction {
  public:
    // Throws what AbstractBaseDAO::beginTransaction throws; nothing is open then.
    explicit WriteTransaction(AbstractBaseDAO& dao);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Commits. Throws what AbstractBaseDAO::endTransaction throws; the destructor then
    // rolls back.
    void end();

  private:
    AbstractBaseDAO& dao_;
    bool ended_ = false;
};

}  // namespace Qmsy::DB
