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
const std::string USER_NOT_SPECIFIED = toMs932("ユーザが指定されていません。");
const std::string LEVEL_INFO = toMs932("情報");
const std::string LEVEL_ERROR = toMs932("エラー");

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

const std::string AUTHORIZATION_CODE_REQUIRED = toMs932("認可コードが必要です。");
const std::string GOOGLE_SERVER_UNREACHABLE = toMs932("Google サーバとの通信に失敗しました。");
const std::string USER_LIST_DISABLED = toMs932("無効");
const std::string USER_LIST_SYNC_ON = toMs932("有効（同期中）");
const std::string USER_LIST_STOPPED = toMs932("有効（停止中）");
const std::string USER_LIST_RUNNING_SUFFIX = toMs932(" - 同期処理実行中");

const std::string ALERT_USER_MISSING =
    toMs932("認証タイプが NONE でない場合、ユーザーを入力してください。");
const std::string ALERT_HOST_MISSING = toMs932("ホストを入力してください。");
const std::string ALERT_AUTH_MISSING = toMs932("認証タイプを選択してください。");
const std::string ALERT_FROM_MISSING = toMs932("送信元メールアドレスを入力してください。");
const std::string ALERT_TO_MISSING = toMs932("送信先メールアドレスを入力してください。");
const std::string ALERT_CONTROL_CHARACTER_FORMAT =
    toMs932("%sに改行などの制御文字は使用できません。");
const std::string ALERT_FIELD_HOST = toMs932("ホスト");
const std::string ALERT_FIELD_USER = toMs932("ユーザー");
const std::string ALERT_FIELD_FROM = toMs932("送信元メールアドレス");
const std::string ALERT_FIELD_TO = toMs932("送信先メールアドレス");
const std::string ALERT_TEST_SUBJECT =
    toMs932("[テスト] Pellisync の同期処理で問題が発生しています");
const std::string ALERT_TEST_BODY = toMs932(
    "以下のユーザーの同期処理で問題が発生しています。\r\n"
    "ログファイルを参照して詳細を確認してください。\r\n"
    "\r\n"
    "対象ユーザー: [-1] テスト送信");
const std::string ALERT_TEST_SENT = toMs932("アラートメールをテスト送信しました。");
const std::string ALERT_TEST_NOT_SENT =
    toMs932("アラートメールが無効に設定されているため、テストメールは送信していません。");
const std::string ALERT_TEST_FAILED_FORMAT = toMs932("テストメールの送信に失敗しました。(%s)");

}  // namespace Qmsy::CGI::Message
