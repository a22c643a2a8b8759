// The administrator's user list "aul": the groupware's users by group and page, with their
// synchronisation state and a switch each.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "console/FormPage.h"
#include "console/UserStatusManager.h"

namespace Qmsy::DB {
class Users;
}

namespace Qmsy::Service {
class UserService;
}

namespace Qmsy::CGI::Page {

// Every request reads the users of the asked group and page from the groupware and registers
// those without a users row; a POST then applies its "status_<number>" switches to exactly
// those rows, each under the user's lock. The answer is the list (HTML, with the group tree
// for the picker and the script's page links), the notice or error view after a POST, or the
// same list as JSON for the page's script ("type" "json"), which after a refused change also
// carries the refusal as "message".
class AdminUserList : public FormPage {
  public:
    static constexpr char PARAM_PAGE_NO[] = "page_no";
    static constexpr char PARAM_GROUP_ID[] = "gid";
    // The prefix of a switch's name; the groupware user number follows.
    static constexpr char STATUS_PREFIX[] = "status_";
    // A switch's value that enables the user; any other disables.
    static constexpr char STATUS_ACTIVE[] = "active";
    // The session contents' key of the group tree read on a GET.
    static constexpr char GROUP_INFO_KEY[] = "groupInfo";
    // The page size when the setting is missing, not a number, or not above 0.
    static constexpr int32_t DEFAULT_PAGE_SIZE = 50;

    AdminUserList();

    void execute() override;

    // "無効", "有効（同期中）" or "有効（停止中）" (MS932), the enabled ones followed by
    // " - 同期処理実行中" while the user's lock directory exists.
    static std::string statusLabel(const DB::Users& row);
    // The JSON answer (MS932): "userCount", "users", "pager"; when the page has a message,
    // "status" "error" before them and "message" after them.
    std::string toJSON() const;

  protected:
    void assignInput(const std::shared_ptr<PageContents>& contents) override;
    std::string backPage() const override;
    // The group and page shown: "&gid=" and "&page_no=".
    std::string otherParams() const override;
    // The views after a POST lead back to the group and page it was sent from, as stored.
    bool errorBackThroughHistory() const override { return false; }
    std::string completionNotice() const override;
    std::string jsonAnswer() const override;

  private:
    int32_t readPageNo() const;
    static int32_t pageSize();
    std::string readGroupId() const;
    void loadUsers(int32_t offset, int32_t count);
    // The posted switches: groupware user number to 10 (enable) or 0 (disable).
    std::map<int32_t, int32_t> readStatuses() const;
    void applyStatuses();
    // The group tree as JSON text (MS932), read from the groupware and kept in the session.
    std::string loadGroupInfo();
    int32_t pageCount() const;
    std::string pagerHtml() const;
    static Service::UserService& getUserService();

    UserStatusManager statusManager_;
    int32_t userCount_ = 0;
    int32_t pageNo_ = 1;
    int32_t pageShowNum_ = DEFAULT_PAGE_SIZE;
    std::string groupId_;
};

}  // namespace Qmsy::CGI::Page
