// Base of the row classes.
#pragma once

namespace Qmsy::DB {

// Rows are owned through this base (row lists, shared pointers).
class AbstractBaseEntity {
  public:
    AbstractBaseEntity() = default;
    virtual ~AbstractBaseEntity() = default;
    AbstractBaseEntity(const AbstractBaseEntity&) = default;
    AbstractBaseEntity& operator=(const AbstractBaseEntity&) = default;
};

}  // namespace Qmsy::DB
