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
const std::string UNEXPECTED_ERROR =
    toMs932("システムエラーが発生しました。時間を置いて再度お試しください。");

}  // namespace Qmsy::CGI::Message
