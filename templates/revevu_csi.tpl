{{%AUTOESCAPE context="HTML"}}{{! The user's calendar settings ("cs"). TARGET_GOOGLE and TARGET_CALDAV are set by the program alone, to checked="checked" or nothing. }}<section class="panel settings" data-hv-user-id="{{HV_USER_ID}}">
{{#NOTICE_SECTION}}
<p class="message notice" id="notice">{{NOTICE}}</p>
{{/NOTICE_SECTION}}
<form method="post" action="{{CGI_NAME}}" id="settings" data-confirm-caldav="CalDAV を同期先として保存すると、Google の認証情報は削除されます。保存しますか？" data-confirm-discard="保存していない設定の変更があります。変更を破棄して Google の認証に進みますか？">
<input type="hidden" name="page" value="cs">
<input type="hidden" name="ftoken" value="{{FORM_TOKEN}}">
<input type="text" name="account" value="{{FORM_ACCOUNT}}" hidden>
<table class="form">
<tr><th>同期の状態</th><td><span id="status">{{STATUS}}</span>{{#STATUS_WARNING}}<span class="warning" id="status-warning">{{#SYNC_OFF_WARNING}}<span id="sync-off-warning">カレンダーは同期されていません。</span>{{/SYNC_OFF_WARNING}}{{#BUSY_WARNING}}<span id="busy-warning">同期処理または設定の変更が実行中です。終わるまで設定は保存できません。</span>{{/BUSY_WARNING}}</span>{{/STATUS_WARNING}}</td></tr>
<tr><th>同期</th><td>
<label><input type="radio" name="status" value="sync" id="status-sync" {{STATUS_SYNC}} {{STATUS_DISABLED}}> 同期する</label>
<label><input type="radio" name="status" value="stop" id="status-stop" {{STATUS_STOP}} {{STATUS_DISABLED}}> 同期しない</label>
</td></tr>
<tr><th>同期先</th><td>
<label><input type="radio" name="target" value="google" id="target-google" {{TARGET_GOOGLE:none}}> Google カレンダー</label>
<label><input type="radio" name="target" value="caldav" id="target-caldav" {{TARGET_CALDAV:none}}> CalDAV</label>
</td></tr>
<tr><th><label for="timezone">タイムゾーン</label></th><td><select name="timezone" id="timezone">
{{#TIMEZONE_ITEMS}}<option value="{{VALUE}}" {{SELECTED}}>{{LABEL}}</option>
{{/TIMEZONE_ITEMS}}</select></td></tr>
<tr class="google"><th><label for="google-calendar-id">Google カレンダーID</label></th><td><input type="text" name="google_calendar_id" id="google-calendar-id" size="40" value="{{GOOGLE_CALENDAR_ID}}"></td></tr>
<tr class="google"><th>Google 認証</th><td><span id="oauth-state" data-state="{{OAUTH_ENABLED}}">{{#OAUTH_AUTHORISED}}認証済み{{/OAUTH_AUTHORISED}}{{#OAUTH_UNAUTHORISED}}未認証{{/OAUTH_UNAUTHORISED}}</span>
{{#AUTH_LINK}}<a class="button" id="auth-link" href="{{AUTH_URL}}">Google で認証する</a>{{/AUTH_LINK}}{{#AUTH_NOTE}}<span class="hint" id="auth-note">Google で認証するには、先に同期先を Google カレンダーにして更新してください。</span>{{/AUTH_NOTE}}{{#AUTH_UNAVAILABLE}}<span class="warning" id="auth-unavailable">Google 認証は設定されていません。</span>{{/AUTH_UNAVAILABLE}}</td></tr>
<tr class="caldav"><th><label for="calendar-url">カレンダーURL</label></th><td><input type="text" name="calendar_url" id="calendar-url" size="60" value="{{CALENDAR_URL}}"></td></tr>
<tr class="caldav"><th><label for="calendar-id">カレンダーID</label></th><td><input type="text" name="calendar_id" id="calendar-id" size="40" autocomplete="off" value="{{CALENDAR_ID}}"></td></tr>
<tr class="caldav"><th><label for="calendar-password">パスワード</label></th><td><input type="password" name="calendar_password" id="calendar-password" size="40" autocomplete="new-password" value="{{CALENDAR_PASSWORD}}"> <span class="hint">空欄のままなら登録済みのパスワードを使います。</span></td></tr>
</table>
<p class="buttons">
<button type="submit" name="update" value="1" id="update" class="primary">更新</button>
{{#IMMEDIATE_BUTTON}}<button type="submit" name="sync" value="1" id="sync">今すぐ同期</button>{{/IMMEDIATE_BUTTON}}
<a class="button" id="history" href="{{CGI_NAME}}?page=uhl">同期履歴</a>
{{#BACK_BUTTON}}<a class="button" id="back" href="{{CGI_NAME}}?page=am">管理者メニューへ</a>{{/BACK_BUTTON}}
</p>
</form>
{{#REPAIR_SECTION}}
<p class="repair" id="repair">同期がうまくいかないときは <a href="{{HVTMR}}">Halvern's Tamber</a> に一度ログインしてからもう一度お試しください。</p>
{{/REPAIR_SECTION}}
</section>
