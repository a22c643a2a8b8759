/*
 * Loads one page of synchronisation log rows, for one user or for all users, and renders them as
 * template rows with a pager. A subclass's execute sets currentPage_ and then calls
 * loadUserHistory or loadAllHistory. Either call fills historyList_, totalLog_ and pageSize_,
 * which assign later reads. A Qmsy::Exception caught by catchInto becomes the page's message, and
 * assign then draws the error view instead of the list.
 */
#include "console/pages/HistoryList.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "console/CgiRequest.h"
#include "console/Messages.h"
#include "console/Pager.h"
#include "console/Templates.h"
#include "runtime/DecimalText.h"
#include "runtime/Exception.h"
#include "runtime/Logger.h"
#include "store/LogService.h"
#include "store/ServiceManager.h"
#include "store/SettingsAccessor.h"
#include "store/Users.h"

namespace Qmsy::CGI::Page {

namespace {

constexpr char STORED_FORMAT[] = "%Y-%m-%d %H:%M:%S";
constexpr char SHOWN_FORMAT[] = "%Y/%m/%d %H:%M:%S";
constexpr char ERROR_ROW[] = "error";
constexpr char NO_LABEL[] = "&nbsp;";

// Saturates rather than wraps: a product beyond the int32_t range becomes INT32_MAX or INT32_MIN
// instead of a wrapped value of the other sign.
int32_t clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

Service::LogService& logService() {
    return Service::ServiceManager::getInstance().getLogService();
}

}  // namespace

HistoryList::HistoryList(const Design& design) : design_(design) {}

HistoryList::~HistoryList() = default;

int32_t HistoryList::pageSize() const {
    // This is read on every call, so the load methods store the value they used in pageSize_;
    // assign's page count then matches the rows fetched.
    return SettingsAccessor().getInt(design_.pageSizeKey, DEFAULT_PAGE_SIZE, 1);
}

bool HistoryList::isError(const DB::Log& row) {
    return row.getLevel() == Service::LogService::LEVEL_ERROR ||
           row.getLevel() == Service::LogService::LEVEL_FATAL;
}

std::string HistoryList::levelLabel(const DB::Log& row) {
    if (row.getLevel() == Service::LogService::LEVEL_INFO ||
        row.getLevel() == Service::LogService::LEVEL_WARN) {
        return Message::LEVEL_INFO;
    }
    if (isError(row)) {
        return Message::LEVEL_ERROR;
    }
    return NO_LABEL;
}

std::string HistoryList::formatDatetime(const DB::Log& row) {
    const std::string stored = row.getUpdateDatetime();
    std::tm fields{};
    // strptime returns null on a mismatch and otherwise points past what it parsed. Any leftover
    // text, such as a trailing fraction of a second, means the value is not exactly in the stored
    // format, so it is shown unchanged.
    const char* end = strptime(stored.c_str(), STORED_FORMAT, &fields);
    if (end == nullptr || *end != '\0') {
        return stored;
    }
    char shown[64];
    // strftime returns 0 when the text does not fit the buffer; the stored text is shown in that
    // case.
    const std::size_t length = std::strftime(shown, sizeof shown, SHOWN_FORMAT, &fields);
    return length == 0 ? stored : std::string(shown, length);
}

int32_t HistoryList::readStrictPageNo(const std::string& invalidLine, bool withError) const {
    const std::string text = request_->getGetParam(PARAM_PAGE_NO);
    int32_t page = 1;
    std::string failure;
    // An empty parameter keeps page 1 without logging; only a non-empty text that fails the
    // conversion writes invalidLine.
    if (!text.empty() && !readSignedDigits(text, page, failure)) {
        Logger::debug(withError ? invalidLine + failure : invalidLine);
    }
    Logger::debug("currentPage : " + std::to_string(page));
    return page;
}

int32_t HistoryList::findUsersId(int32_t hvUserId) {
    const std::shared_ptr<DB::Users> users = findRegisteredUsers(hvUserId);
    // A missing row throws here, before getId, so no caller gets an id for an unregistered user.
    if (!users) {
        throw Exception(Message::USER_NOT_SPECIFIED, 0);
    }
    return users->getId();
}

int32_t HistoryList::offsetOf(int32_t size) const {
    // Offset is size times (page minus 1), computed in 64 bits. For example, page 3 at 50 per page
    // gives 100. Page 0 at 50 per page gives -50. A page of 2147483647 clamps to 2147483647.
    return clamped(static_cast<int64_t>(size) * (static_cast<int64_t>(currentPage_) - 1));
}

void HistoryList::loadUserHistory(int32_t usersId) {
    Logger::debug("usersId: " + std::to_string(usersId));
    pageSize_ = pageSize();
    // The listing and the count use the same type, level and day filters, so totalLog_ matches the
    // rows the pages step through.
    historyList_ = logService().listForUser(usersId, design_.minType, MIN_LEVEL, pageSize_,
                                            offsetOf(pageSize_), WINDOW_DAYS);
    totalLog_ = logService().countForUser(usersId, design_.minType, MIN_LEVEL, WINDOW_DAYS);
    logLoaded();
}

void HistoryList::loadAllHistory() {
    pageSize_ = pageSize();
    historyList_ = logService().listAll(design_.minType, MIN_LEVEL, pageSize_, offsetOf(pageSize_),
                                        WINDOW_DAYS);
    totalLog_ = logService().countAll(design_.minType, MIN_LEVEL, WINDOW_DAYS);
    logLoaded();
}

void HistoryList::logLoaded() const {
    Logger::debug("_historyList->size() : " + std::to_string(historyList_->size()));
    Logger::debug("_totalLog : " + std::to_string(totalLog_));
}

void HistoryList::catchInto(const std::function<void()>& work) {
    try {
        // Exceptions of other types propagate and leave historyList_ as it was.
        work();
    } catch (const Exception& e) {
        Logger::error(e.message());
        setMessage(e.message());
    }
}

void HistoryList::assignWayBack(const std::shared_ptr<PageContents>& /*contents*/) const {}

void HistoryList::assign(const std::shared_ptr<PageContents>& contents) {
    Logger::trace(std::string(design_.className) + "::assign()");
    // historyList_ is still null without a message when no load ran. The generic error text is
    // then supplied so that the error view never shows an empty message.
    if (hasMessage() || !historyList_) {
        // Nothing was loaded: the failure's text and the way back.
        if (!hasMessage()) {
            setMessage(Message::UNEXPECTED_ERROR);
        }
        assignErrorView(contents, errorBackPage(), errorOtherParams());
        return;
    }
    contents->setTemplate(design_.templateName);
    Logger::debug(std::string("output template: ") + design_.templateName);
    for (const DB::Log& row : *historyList_) {
        contents->addSectionRow(Marker::LOG_COLUMN,
                                {{Marker::ROW_ERROR, isError(row) ? ERROR_ROW : ""},
                                 {Marker::DATETIME, formatDatetime(row)},
                                 {Marker::TYPE, levelLabel(row)},
                                 {Marker::CODE, row.getCode()},
                                 {Marker::DETAIL, row.getMessage()}});
    }
    // Ceiling division in 64 bits: 101 rows at 50 per page give 100/50+1 = 3 pages. No rows still
    // give one page.
    const int32_t pages =
        totalLog_ < 1 ? 1
                      : static_cast<int32_t>((static_cast<int64_t>(totalLog_) - 1) / pageSize_ + 1);
    // currentPage_ goes to the pager exactly as it was read from the query, so it can lie outside
    // 1..pages.
    contents->setValue(Marker::PAGER, Pager(pagerUrl()).render(currentPage_, pages));
    // This is called only on the list path, so a subclass's way back never reaches the error view.
    assignWayBack(contents);
}

}  // namespace Qmsy::CGI::Page
