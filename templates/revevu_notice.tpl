{{%AUTOESCAPE context="HTML"}}<section class="panel notice">
<p class="message" id="message">{{MESSAGE}}</p>
{{#BUTTON_SECTION}}
<p><a class="button" href="{{CGI_NAME}}?page={{BACK_PAGE}}{{OTHER_PARAMS}}">戻る</a></p>
{{/BUTTON_SECTION}}
</section>
