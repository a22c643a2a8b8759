{{%AUTOESCAPE context="HTML"}}{{! The history of all users ("ahl"). TYPE and PAGER are HTML made by the program; every other value is escaped. }}<section class="panel history">
<h2>全利用者の同期履歴（過去7日間）</h2>
<table class="history" id="history">
<thead><tr><th>日時</th><th>種別</th><th>コード</th><th>内容</th></tr></thead>
<tbody>
{{#LOG_COLUMN}}<tr class="log-row {{ERROR}}"><td class="datetime">{{DATETIME}}</td><td class="type">{{TYPE:none}}</td><td class="code">{{CODE}}</td><td class="detail">{{DETAIL}}</td></tr>
{{/LOG_COLUMN}}</tbody>
</table>
<p class="pager" id="pager">{{PAGER:none}}</p>
<p class="buttons"><a class="button" id="back" href="{{CGI_NAME}}?page=am">管理者メニューへ</a></p>
</section>
