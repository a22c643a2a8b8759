"""The groupware's commands, one handler per (program, command).

A handler takes a `Context` and returns the reply object (status "ok" added
by the caller when missing) or raises `Refusal` for an "ng" reply. Handlers
registered with `session=True` run only for a request whose session checks
out; the others (the login) run for anyone. New commands are added with the
`command` decorator.
"""

import collections

from . import store

CGI_API = "hvtmr.cgi"
CGI_USER_INFO = "wmconf.cgi"

# Error numbers and texts of the "ng" replies (UTF-8, as the groupware sends them).
ERRNO_UNKNOWN_COMMAND = -1
ERRNO_BAD_PARAMETER = -2
ERRNO_LOGIN_REFUSED = -12
ERRNO_NO_SUCH_USER = -20
ERRNO_BAD_RECIPIENT = -30

MESSAGE_UNKNOWN_COMMAND = "コマンドが正しくありません。"
MESSAGE_BAD_PARAMETER = "パラメータが正しくありません。<br>%s"
MESSAGE_LOGIN_REFUSED = "ログインIDまたはパスワードが正しくありません。<br>入力内容を確認してください。"
MESSAGE_NO_SUCH_USER = "指定されたユーザーは存在しません。"
MESSAGE_BAD_RECIPIENT = "宛先が正しくありません。<br>%s"

LEVEL_ADMIN = "1"
LEVEL_USER = "0"
GROUP_ALL = "all"
GROUP_NONE = "0"


class Refusal(Exception):
    """An "ng" reply with an error number and text."""

    def __init__(self, errorno, message):
        super().__init__(message)
        self.errorno = errorno
        self.message = message


def refuse_login():
    return Refusal(ERRNO_LOGIN_REFUSED, MESSAGE_LOGIN_REFUSED)


def bad_parameter(detail):
    return Refusal(ERRNO_BAD_PARAMETER, MESSAGE_BAD_PARAMETER % detail)


class Fields:
    """The decoded form fields of a request, in the order they came."""

    def __init__(self, pairs, raw=""):
        self.pairs = list(pairs)
        # The body as it came, for fields that must be read before decoding (multicmd).
        self.raw = raw

    def get(self, name, default=None):
        for key, value in self.pairs:
            if key == name:
                return value
        return default

    def get_all(self, name):
        return [value for key, value in self.pairs if key == name]

    def names(self):
        return [key for key, _ in self.pairs]

    def as_dict(self):
        result = collections.OrderedDict()
        for key, value in self.pairs:
            if key in result:
                if not isinstance(result[key], list):
                    result[key] = [result[key]]
                result[key].append(value)
            else:
                result[key] = value
        return result


class Context:
    """What a handler sees: the state (lock held), the request and its user,
    and the kind of the fault rule that fired for it (None: none)."""

    def __init__(self, state, options, fields, user, fault=None):
        self.state = state
        self.options = options
        self.fields = fields
        self.user = user
        self.fault = fault
        self._directory = None

    @property
    def directory(self):
        if self._directory is None:
            self._directory = self.state.directory()
        return self._directory

    def required(self, name):
        value = self.fields.get(name)
        if value is None:
            raise bad_parameter(name)
        return value

    def number(self, name, default=None, minimum=0):
        text = self.fields.get(name)
        if text is None and default is not None:
            return default
        try:
            value = int(text, 10)
        except (TypeError, ValueError):
            raise bad_parameter(name) from None
        if value < minimum:
            raise bad_parameter(name)
        return value

    def listing(self, items):
        """The "list" member for `items`, in the configured item form."""
        if self.options.get("itemForm") == "array":
            return {"item": items}
        if not items:
            return {}
        return {"item": items[0] if len(items) == 1 else items}


Command = collections.namedtuple("Command", "handler session")
COMMANDS = {}


def command(cgi, name, session=True):
    def register(handler):
        COMMANDS[(cgi, name)] = Command(handler, session)
        return handler

    return register


def find_user_by_login(directory, login):
    return next((u for u in directory["users"] if u["login"] == login), None)


def find_user(directory, user_id):
    return next((u for u in directory["users"] if u["id"] == user_id), None)


def _sorted(ctx, rows):
    field = ctx.fields.get("fldsort", "SEQNO")
    order = ctx.fields.get("order", "1")
    keys = {"SEQNO": lambda r: (r["seq"], int(r["id"])), "Name": lambda r: (r["name"], r["seq"])}
    if field not in keys:
        raise bad_parameter("fldsort")
    if order not in ("1", "-1"):
        raise bad_parameter("order")
    return sorted(rows, key=keys[field], reverse=(order == "-1"))


def _page(ctx, rows):
    num = ctx.number("num")
    row = ctx.number("row")
    return rows[row : row + num]


# Login ----------------------------------------------------------------------


@command(CGI_API, "certify", session=False)
def certify(ctx):
    login = ctx.fields.get("UserID")
    password = ctx.fields.get("_word")
    user = find_user_by_login(ctx.directory, login) if login else None
    if user is None or password is None or not store.password_matches(user, password):
        raise refuse_login()
    sid, token = ctx.state.open_session(user["id"], ctx.options.get("sessionIdStyle"))
    return {"status": "ok", "id": user["id"], "rssid": sid, "STOKEN": token}


# Directory ------------------------------------------------------------------


@command(CGI_API, "setcmdgroups")
def set_cmd_groups(ctx):
    parent = ctx.fields.get("pgid", "")
    groups = [g for g in ctx.directory["groups"]
              if g["parent"] == parent or ctx.fault == "every_group"]
    groups = _sorted(ctx, groups)
    page = _page(ctx, groups)
    members = collections.Counter(g for u in ctx.directory["users"] for g in set(u["groups"]))
    items = [
        {"id": g["id"], "Name": g["name"], "Tel": g["tel"], "assigncount": str(members[g["id"]])}
        for g in page
    ]
    return {"status": "ok", "allcnt": str(len(groups)), "list": ctx.listing(items)}


@command(CGI_API, "setcmdusers")
def set_cmd_users(ctx):
    group = ctx.required("gid")
    users = ctx.directory["users"]
    if group == GROUP_ALL:
        chosen = list(users)
    elif group == GROUP_NONE:
        chosen = [u for u in users if not u["groups"]]
    else:
        chosen = [u for u in users if group in u["groups"]]
    chosen = _sorted(ctx, chosen)
    page = _page(ctx, chosen)
    items = [{"id": u["id"], "Name": u["name"]} for u in page]
    return {"status": "ok", "allcnt": str(len(chosen)), "list": ctx.listing(items)}


@command(CGI_USER_INFO, "constructmsetcmduserinfo")
def user_info(ctx):
    user = find_user(ctx.directory, ctx.required("id"))
    if user is None:
        raise Refusal(ERRNO_NO_SUCH_USER, MESSAGE_NO_SUCH_USER)
    return {
        "status": "ok",
        "id": user["id"],
        "Name": user["name"],
        "level": LEVEL_ADMIN if user["admin"] else LEVEL_USER,
    }


# Memo -----------------------------------------------------------------------

MEMO_FIELDS = ("whom", "reqid", "reqdetail", "memo", "Tel")


@command(CGI_API, "memocmdentry")
def memo_entry(ctx):
    recipients = ctx.fields.get_all("otherto")
    if not recipients:
        raise Refusal(ERRNO_BAD_RECIPIENT, MESSAGE_BAD_RECIPIENT % "otherto")
    for recipient in recipients:
        if find_user(ctx.directory, recipient) is None:
            raise Refusal(ERRNO_BAD_RECIPIENT, MESSAGE_BAD_RECIPIENT % recipient)
    memos = ctx.state.memos()
    memo_id = str(memos["nextId"])
    memos["nextId"] += 1
    entry = {"id": memo_id, "from": ctx.user["id"], "otherto": recipients}
    for name in MEMO_FIELDS:
        entry[name] = ctx.fields.get(name, "")
    memos["memos"].append(entry)
    ctx.state.save_memos(memos)
    return {"status": "ok", "id": memo_id}
