{{%AUTOESCAPE context="HTML"}}{{! The administrator's user list ("aul"). GROUP_INFO is JSON text, held escaped in an attribute and read by the script; PAGER is the program's own HTML. }}<section class="panel users" id="user-list" data-cgi="{{CGI_NAME}}" data-groups="{{GROUP_INFO}}" data-group-all="{{GROUP_ID_ALL}}" data-group-independent="{{GROUP_ID_INDEPENDENT}}" data-confirm-discard="保存していない利用設定の変更があります。変更を破棄して移動しますか？" data-load-failed="利用者の一覧を読み込めませんでした。ページを開き直してください。">
<h2>利用者の一覧と利用設定</h2>
<p><label for="group">グループ</label> <select id="group"></select> <span id="user-count">{{USER_COUNT}}</span> 人</p>
<p class="message error" id="list-message" hidden></p>
<form method="post" action="{{CGI_NAME}}" id="switches">
<input type="hidden" name="page" value="aul">
<input type="hidden" name="ftoken" value="{{FORM_TOKEN}}">
<input type="text" name="account" value="{{FORM_ACCOUNT}}" hidden>
<input type="hidden" name="gid" id="gid" value="{{GROUP_ID}}">
<input type="hidden" name="page_no" id="page-no" value="{{PAGE_NO}}">
<table class="list">
<thead><tr><th class="no">No.</th><th>名前</th><th>状態</th><th>利用設定</th><th>カレンダー設定</th></tr></thead>
<tbody id="users">
{{#USERS_COLUMN}}<tr data-hv-user-id="{{HV_USER_ID}}"><td class="no">{{NO}}</td><td class="name">{{USER_NAME}}</td><td class="status">{{STATUS}}</td>
<td><label><input type="radio" name="status_{{HV_USER_ID}}" value="active" {{ACTIVE_CHECKED}}> 有効</label> <label><input type="radio" name="status_{{HV_USER_ID}}" value="deactive" {{DEACTIVE_CHECKED}}> 無効</label></td>
<td><a href="{{CGI_NAME}}?page=acs&amp;uid={{HV_USER_ID}}">設定</a></td></tr>
{{/USERS_COLUMN}}</tbody>
</table>
<p class="pager" id="pager">{{PAGER:none}}</p>
<p class="buttons"><button type="submit" id="update" class="primary">更新</button> <a class="button" id="back" href="{{CGI_NAME}}?page=am">管理者メニューへ</a></p>
</form>
<script>
(function () {
  "use strict";
  var panel = document.getElementById("user-list");
  var cgi = panel.getAttribute("data-cgi");
  var picker = document.getElementById("group");

  function addGroups(groups, depth) {
    groups.forEach(function (group) {
      var option = document.createElement("option");
      option.value = group.id;
      option.textContent = "\u3000".repeat(depth) + group.name;
      picker.appendChild(option);
      addGroups(group.children || [], depth + 1);
    });
  }

  function addOption(value, text) {
    var option = document.createElement("option");
    option.value = value;
    option.textContent = text;
    picker.appendChild(option);
  }

  addOption(panel.getAttribute("data-group-all"), "全員");
  addOption(panel.getAttribute("data-group-independent"), "グループ未所属");
  var groups = [];
  try {
    groups = JSON.parse(panel.getAttribute("data-groups") || "[]");
  } catch (error) {
    groups = [];
  }
  addGroups(groups, 0);
  picker.value = document.getElementById("gid").value;

  // The switches that differ from the list as it was shown.
  function changedSwitches() {
    return window.hasUnsavedChanges(document.getElementById("users"));
  }

  function showMessage(text) {
    var message = document.getElementById("list-message");
    message.textContent = text || "";
    message.hidden = !text;
  }

  function cell(text, className) {
    var td = document.createElement("td");
    td.className = className;
    td.textContent = text;
    return td;
  }

  function radio(hvUserId, value, checked, text) {
    var label = document.createElement("label");
    var input = document.createElement("input");
    input.type = "radio";
    input.name = "status_" + hvUserId;
    input.value = value;
    input.checked = checked === "checked";
    input.defaultChecked = input.checked;
    label.appendChild(input);
    label.appendChild(document.createTextNode(" " + text));
    return label;
  }

  function row(user) {
    var tr = document.createElement("tr");
    tr.setAttribute("data-hv-user-id", user.hvUserId);
    tr.appendChild(cell(user.no, "no"));
    tr.appendChild(cell(user.userName, "name"));
    tr.appendChild(cell(user.status, "status"));
    var switches = document.createElement("td");
    switches.appendChild(radio(user.hvUserId, "active", user.activeChecked, "有効"));
    switches.appendChild(document.createTextNode(" "));
    switches.appendChild(radio(user.hvUserId, "deactive", user.deactiveChecked, "無効"));
    tr.appendChild(switches);
    var settings = document.createElement("td");
    var link = document.createElement("a");
    link.href = cgi + "?page=acs&uid=" + encodeURIComponent(user.hvUserId);
    link.textContent = "設定";
    settings.appendChild(link);
    tr.appendChild(settings);
    return tr;
  }

  function show(answer, groupId, pageNo) {
    var body = document.getElementById("users");
    while (body.firstChild) {
      body.removeChild(body.firstChild);
    }
    answer.users.forEach(function (user) {
      body.appendChild(row(user));
    });
    document.getElementById("user-count").textContent = answer.userCount;
    // The pager is the program's own markup of page links.
    document.getElementById("pager").innerHTML = answer.pager;
    document.getElementById("gid").value = groupId;
    document.getElementById("page-no").value = pageNo;
    picker.value = groupId;
    showMessage(answer.message);
    // The address names the group and page shown, so that the page loaded again (a step back
    // from a user's settings, a reload) shows them, the picker with them.
    window.history.replaceState(window.history.state, "", cgi + "?page=aul&gid=" +
        encodeURIComponent(groupId) + "&page_no=" + encodeURIComponent(pageNo));
  }

  // Number of the last page asked for: an answer that comes after a newer request was sent
  // is dropped, so the list always shows the group and page picked last.
  var latest = 0;

  // Loads a page of a group's users from the JSON answer (Shift_JIS) into the list. Switches
  // changed and not saved are dropped only when the administrator agrees. An answer that is
  // an error (the JSON error object: a refused request, a failed groupware call, a session
  // that is no longer valid) or no answer at all leaves the list and the picker on the group
  // shown and says why.
  window.showUsers = function (groupId, pageNo) {
    if (changedSwitches() && !window.confirm(panel.getAttribute("data-confirm-discard"))) {
      picker.value = document.getElementById("gid").value;
      return Promise.resolve();
    }
    var query = "page=aul&type=json&gid=" + encodeURIComponent(groupId) +
        "&page_no=" + encodeURIComponent(pageNo);
    var request = ++latest;
    document.body.setAttribute("data-loading", "true");
    return fetch(cgi + "?" + query, {credentials: "same-origin"})
      .then(function (response) {
        return response.arrayBuffer();
      })
      .then(function (buffer) {
        return JSON.parse(new TextDecoder("shift_jis").decode(buffer));
      })
      .catch(function () {
        return {status: "error", message: panel.getAttribute("data-load-failed")};
      })
      .then(function (answer) {
        if (request !== latest) {
          return;
        }
        if (answer.status === "error" || !Array.isArray(answer.users)) {
          picker.value = document.getElementById("gid").value;
          showMessage(answer.message || panel.getAttribute("data-load-failed"));
          return;
        }
        show(answer, groupId, pageNo);
      })
      .finally(function () {
        if (request === latest) {
          document.body.removeAttribute("data-loading");
        }
      });
  };

  picker.addEventListener("change", function () {
    window.showUsers(picker.value, 1);
  });

  // The links that leave the list (a user's settings, the menu) drop switches changed and not
  // saved only when the administrator agrees; the pager's links ask in showUsers.
  panel.addEventListener("click", function (event) {
    var link = event.target.closest("a[href]");
    if (link && !link.closest("#pager") && changedSwitches() &&
        !window.confirm(panel.getAttribute("data-confirm-discard"))) {
      event.preventDefault();
    }
  });
})();
</script>
</section>
