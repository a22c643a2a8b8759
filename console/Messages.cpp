#include "console/Messages.h"

#include "runtime/Ms932.h"

namespace Qmsy::CGI::Message {

const std::string PAGE_TITLE = toMs932("カレンダー同期");
const std::string NO_CONTENT = toMs932("表示できるコンテンツがありません。");
const std::string NOT_ADMINISTRATOR = toMs932("管理者でなければ表示できません。");
const std::string LOGIN_PARAMS_MISSING = toMs932("ログイン情報が不足しています。");
const std::string LOGIN_ID_MISSING = toMs932("Halvern's Tamber でログインIDを指定してください");
const std::string AUTHENTICATION_FAILED = toMs932("認証に失敗しました。");
const std::string SYSTEM_ERROR_FORMAT = toMs932("システムエラー : %s");
const std::string ADMINISTRATOR_NOT_AUTHENTICATED = toMs932("管理者の認証が完了していません。");
const std::string SESSION_INVALID =
    toMs932("認証に失敗しました。オプションメニュー経由で再度遷移してください。");
const std::string USER_BUSY = toMs932(
    "他のユーザーが設定変更中であるため利用状態を無効にすることができません。"
    "時間を置いて再操作を行ってください。");
const std::string USER_LOCKED = toMs932("ユーザがロックされているため更新できません。");
const std::string BODY_TOO_LARGE = toMs932("リクエストが大きすぎます。");
const std::string REQUEST_REFUSED = toMs932("不正なリクエストです。ページを開き直してください。");
const std::string UNEXPECTED_ERROR =
    toMs932("システムエラーが発生しました。時間を置いて再度お試しください。");

const std::string CALENDAR_URL_MISSING = toMs932("カレンダーURLが入力されていません。");
const std::string CALENDAR_URL_INVALID = toMs932("カレンダーURLが正しくありません。");
const std::string CALENDAR_ID_MISSING = toMs932("カレンダーIDが入力されていません。");
const std::string CALENDAR_ID_UNUSABLE = toMs932("指定されたカレンダーIDは使用できません。");
const std::string CALENDAR_ID_OUTSIDE_DOMAINS_FORMAT = toMs932(
    "指定されたカレンダーIDは使用できません。「%s」が含まれるカレンダー ID を指定してください。");
const std::string GOOGLE_AUTHORISATION_FAILED = toMs932("Google認証に失敗しました。");
const std::string PASSWORD_REFLECTED = toMs932("Halvern's Tamber のパスワード情報を反映しました。");
const std::string UPDATE_COMPLETED = toMs932("更新が完了しました。");
const std::string SYNC_STARTED = toMs932("同期処理を開始しました。");
const std::string SYNC_RUNNING = toMs932("現在同期中です。");
const std::string SYNC_STOPPED = toMs932("同期が停止しているため、同期処理を開始できません。");
const std::string STATUS_DISABLED = toMs932("管理者により無効とされています");
const std::string STATUS_RUNNING = toMs932("同期処理実行中");
const std::string STATUS_STOPPED = toMs932("同期停止中");
const std::string STATUS_SYNC_ON = toMs932("同期中");

}  // namespace Qmsy::CGI::Message
