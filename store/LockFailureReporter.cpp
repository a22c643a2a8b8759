/*
 * The registered reporter sits in one unsynchronised file-scope pointer; registering replaces it,
 * and nullptr clears it.
 */
#include "store/LockFailureReporter.h"

namespace Qmsy::Service {

namespace {

const LockFailureReporter* registeredReporter = nullptr;

}  // namespace

LockFailureReporter::~LockFailureReporter() = default;

void setLockFailureReporter(const LockFailureReporter* reporter) noexcept {
    registeredReporter = reporter;
}

const LockFailureReporter* getLockFailureReporter() noexcept {
    return registeredReporter;
}

}  // namespace Qmsy::Service
