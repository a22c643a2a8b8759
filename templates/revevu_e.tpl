{{%AUTOESCAPE context="HTML"}}<section class="panel error">
<p class="message" id="message">{{MESSAGE}}</p>
{{#BUTTON_SECTION}}
<p class="buttons"><a class="button" id="back" href="{{CGI_NAME}}?page={{BACK_PAGE}}{{OTHER_PARAMS}}" data-back="{{BACK_HISTORY}}">戻る</a></p>
{{/BUTTON_SECTION}}
</section>
