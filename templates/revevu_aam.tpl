{{%AUTOESCAPE context="HTML"}}{{! The alert-mail settings ("aam"). The stored SMTP password is never put into the form. }}<section class="panel alert-mail">
<h2>アラートメールの設定</h2>
<form method="post" action="{{CGI_NAME}}" id="alert-mail">
<input type="hidden" name="page" value="aam">
<input type="hidden" name="ftoken" value="{{FORM_TOKEN}}">
<input type="text" name="account" value="{{FORM_ACCOUNT}}" hidden>
<table class="form">
<tr><th>アラートメール</th><td>
<label><input type="radio" name="alert_enable" value="TRUE" id="alert-enable" {{ALERT_ENABLE_CHECKED}}> 送信する</label>
<label><input type="radio" name="alert_enable" value="FALSE" id="alert-disable" {{ALERT_DISABLE_CHECKED}}> 送信しない</label>
</td></tr>
<tr><th><label for="smtp-host">SMTPホスト</label></th><td><input type="text" name="smtp_host" id="smtp-host" size="40" value="{{SMTP_HOST}}"></td></tr>
<tr><th><label for="smtp-port">ポート</label></th><td><input type="text" name="smtp_port" id="smtp-port" size="6" value="{{SMTP_PORT}}"></td></tr>
<tr><th><label for="smtp-auth">認証タイプ</label></th><td><select name="smtp_auth" id="smtp-auth">
<option value="NONE" {{SMTP_AUTH_NONE_SELECTED}}>NONE</option>
<option value="CRAM_MD5" {{SMTP_AUTH_CRAM_MD5_SELECTED}}>CRAM_MD5</option>
<option value="CRAM_SHA1" {{SMTP_AUTH_CRAM_SHA1_SELECTED}}>CRAM_SHA1</option>
<option value="LOGIN" {{SMTP_AUTH_LOGIN_SELECTED}}>LOGIN</option>
<option value="PLAIN" {{SMTP_AUTH_PLAIN_SELECTED}}>PLAIN</option>
</select></td></tr>
<tr><th><label for="smtp-username">ユーザー</label></th><td><input type="text" name="smtp_username" id="smtp-username" size="40" autocomplete="off" value="{{SMTP_USERNAME}}"></td></tr>
<tr><th><label for="smtp-password">パスワード</label></th><td><input type="password" name="smtp_password" id="smtp-password" size="40" autocomplete="new-password" value=""> <span class="hint">空欄のままなら登録済みのパスワードを使います。</span></td></tr>
<tr><th>TLS (STARTTLS)</th><td>
<label><input type="radio" name="smtp_use_tls" value="TRUE" id="smtp-use-tls" {{SMTP_USE_TLS_CHECKED}}> 使用する</label>
<label><input type="radio" name="smtp_use_tls" value="FALSE" id="smtp-not-use-tls" {{SMTP_NOT_USE_TLS_CHECKED}}> 使用しない</label>
</td></tr>
<tr><th><label for="alert-from">送信元メールアドレス</label></th><td><input type="text" name="alert_from" id="alert-from" size="40" value="{{ALERT_FROM}}"></td></tr>
<tr><th><label for="alert-to">送信先メールアドレス</label></th><td><input type="text" name="alert_to" id="alert-to" size="40" value="{{ALERT_TO}}"></td></tr>
</table>
<p class="buttons">
<button type="submit" name="action_update" value="1" id="update" class="primary">更新</button>
<button type="submit" name="action_send" value="1" id="send">テスト送信</button>
<a class="button" id="back" href="{{CGI_NAME}}?page=am">管理者メニューへ</a>
</p>
<p class="hint">テスト送信は登録済みの設定で行います。</p>
</form>
</section>
