/*
 * Defines CutReplyException, a Poco::Net::NoMessageException named "Reply cut off".
 */
#include "net/CutReplyException.h"

#include <typeinfo>

namespace Qmsy::Outbound {

POCO_IMPLEMENT_EXCEPTION(CutReplyException, Poco::Net::NoMessageException, "Reply cut off")

}  // namespace Qmsy::Outbound
