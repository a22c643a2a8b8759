// The common part of the history pages: one user's ("uhl", "auhl") and all users' ("ahl").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/PageController.h"
#include "store/jrv/src/LogDAO.h"

namespace Qmsy::CGI::Page {

// A history page shows the synchronisation log of the last seven days, newest first, one
// page of rows at a time with the page links under the list. Its execute reads the page
// number (and whatever else the page needs) and loads one page (loadUserHistory or
// loadAllHistory); its assign fills the page's template, or the error view when the page
// has a message. Numbers derived from the page number are computed in 64 bits and clamped,
// so no "page_no" overflows.
class HistoryList : public PageController {
  public:
    // The rows shown: update time within the last seven days, level 30 and above.
    static constexpr int32_t WINDOW_DAYS = -7;
    static constexpr int32_t MIN_LEVEL = 30;
    static constexpr int32_t DEFAULT_PAGE_SIZE = 50;
    static constexpr char PARAM_PAGE_NO[] = "page_no";

    ~HistoryList() override;

    void assign(const std::shared_ptr<PageContents>& contents) override;

    // The page's rows per page: its SETTINGS key as a strict decimal integer above 0; 50,
    // with a debug line, for anything else. Read anew on every call.
    int32_t pageSize() const;

    // Levels 50 and 60.
    static bool isError(const DB::Log& row);
    // "情報" for levels 30 and 40, "エラー" for 50 and 60, "&nbsp;" for any other (HTML, MS932).
    static std::string levelLabel(const DB::Log& row);
    // The update time "YYYY-MM-DD HH:MM:SS" shown as "YYYY/MM/DD HH:MM:SS"; a text that is
    // not such a time is shown as stored.
    static std::string formatDatetime(const DB::Log& row);
    static std::string getDetail(const DB::Log& row) { return row.getMessage(); }
    static std::string getCode(const DB::Log& row) { return row.getCode(); }

  protected:
    // What tells the pages apart.
    struct Design {
        // Names the page in its trace lines ("UserHistoryList").
        const char* className;
        const char* templateName;
        // The SETTINGS key of the page size.
        const char* pageSizeKey;
        // The lowest type column listed.
        int32_t minType;
    };

    explicit HistoryList(const Design& design);

    // The query's "page_no" as a strict decimal integer (0 and negatives as they are); 1
    // when it is empty, and 1 after the debug line `invalidLine` (followed by the
    // conversion's error when `withError`) when it is not a number.
    int32_t readStrictPageNo(const std::string& invalidLine, bool withError) const;
    // The users-row id of the groupware user number. Throws Qmsy::Exception
    // "ユーザが指定されていません。" for a number of 0 or less or one without a users row, so
    // that no page lists the system log in a user's place.
    static int32_t findUsersId(int32_t hvUserId);
    // One page of the user's rows (the current page), and their count.
    void loadUserHistory(int32_t usersId);
    // One page of the system log's rows, and their count.
    void loadAllHistory();
    // Runs `work`; a Qmsy::Exception from it is logged at error level and becomes the page's
    // message. Other exceptions pass.
    void catchInto(const std::function<void()>& work);

    // The address the page links load, before "&page_no=N".
    virtual std::string pagerUrl() const = 0;
    // BACK_PAGE and the rest of the way back in the list view; nothing by default.
    virtual void assignWayBack(const std::shared_ptr<PageContents>& contents) const;
    // Where the error view leads back to, and the parameters after that page code.
    virtual std::string errorBackPage() const = 0;
    virtual std::string errorOtherParams() const { return std::string(); }

    const Design& design() const { return design_; }

    std::shared_ptr<DB::LogList> historyList_;
    int32_t totalLog_ = 0;
    int32_t currentPage_ = 0;
    // The page size the rows were loaded with.
    int32_t pageSize_ = 0;

  private:
    // limit and offset of the current page.
    int32_t offsetOf(int32_t size) const;
    void logLoaded() const;

    Design design_;
};

}  // namespace Qmsy::CGI::Page
