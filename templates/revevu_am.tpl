{{%AUTOESCAPE context="HTML"}}<section class="panel menu">
<h2>管理者メニュー</h2>
<ul class="menu">
<li><a href="{{CGI_NAME}}?page=aul">利用者の一覧と利用設定</a></li>
<li><a href="{{CGI_NAME}}?page=ahl">全利用者の同期履歴</a></li>
<li><a href="{{CGI_NAME}}?page=aam">アラートメールの設定</a></li>
</ul>
</section>
