"""Schedules: their store, seeding, the schedule commands and the multicmd envelope.

A schedule is stored as
  {"id": "101", "entry": registrant's user id, "pids": [participants' user ids],
   "fields": {groupware member -> text}, "allday": bool,
   "permitUser": [user ids], "otherTo": [user ids], "dates": [yyyymmdd] (repeat "r"),
   "visitors": [{"officename", "Name", "members"}], "deleted": [yyyymmdd of deleted
   occurrences], "refError": null or {"errorno", "errormessage"} (schref's answer)}
in schedules.json beside the users' schedule settings ("unit", "openperm",
"accessadd" by user id). The fields are the groupware's own member names
(TEXT_FIELDS); writing commands keep them the same way.
"""

import datetime
import json
import time
import urllib.parse

from . import commands, faults, repeat, store

# Error numbers and texts of the schedule commands.
ERRNO_NOT_PERMITTED = -110
ERRNO_NOT_FOUND = -10008
MESSAGE_NOT_PERMITTED = "この予定を参照する権限がありません。"
MESSAGE_NOT_FOUND = "指定された予定は存在しません。"

TEXT_FIELDS = (
    "startdate", "enddate", "starttime", "endtime", "event", "detail", "place", "other",
    "memo", "outflg", "reserve", "rankflg", "flag", "o365_teams_flg", "level", "public_level",
    "iconno", "approvreq", "aprvmailnotice", "interval", "tagcolor", "alarm", "alarmtime",
    "repeat", "everyweekday", "everyweek", "schcolor", "locationdtl", "cretime", "updtime",
    "visit_contact", "visit_location", "visit_note",
)
LIST_FIELDS = ("permitUser", "otherTo", "dates", "deleted")
SEED_KEYS = set(TEXT_FIELDS) | set(LIST_FIELDS) | {
    "key", "id", "entry", "participants", "allday", "visitors", "refError",
}
# Defaults of a schedule's reply members.
DEFAULTS = {
    "starttime": "", "endtime": "", "event": "", "detail": "", "place": "", "other": "",
    "memo": "", "repeat": "", "level": "0", "public_level": "open",
    "cretime": "2024-01-01 09:00:00", "updtime": "2024-01-01 09:00:00",
}
NO_VALUE = "--"
NO_VALUE_FIELDS = ("event", "place")
# Members of a reply that hold more than text, sent in their own forms.
OBJECT_FIELDS = ("iconno",)
# Fields that only internal views use (the edit page), not the schedule read.
EDIT_PAGE_FIELDS = ("visit_contact", "visit_location", "visit_note")

VIEW_DAYS = {"2w": 14, "w": 7, "d": 1}
DEFAULT_SETTINGS = {"unit": "30", "openperm": "1", "accessadd": "1"}
# The list's add permission for an empty user id.
NO_USER_ACCESS_ADD = "0"


# Store ------------------------------------------------------------------------


def find(schedules, schedule_id):
    return next((s for s in schedules["schedules"] if s["id"] == schedule_id), None)


def settings_of(schedules, user_id):
    result = dict(DEFAULT_SETTINGS)
    result.update(schedules["settings"].get(user_id, {}))
    return result


def take_id(schedules, wanted=None):
    """A new schedule id: `wanted` when free, else the next free number."""
    taken = {s["id"] for s in schedules["schedules"]}
    if wanted is not None:
        wanted = str(wanted)
        if not wanted.isdigit():
            raise store.StateError("schedule ids are decimal numbers: %s" % wanted)
        if wanted in taken:
            raise store.StateError("schedule id %s is taken" % wanted)
        schedules["nextId"] = max(schedules["nextId"], int(wanted) + 1)
        return wanted
    value = schedules["nextId"]
    while str(value) in taken:
        value += 1
    schedules["nextId"] = value + 1
    return str(value)


# Seeding --------------------------------------------------------------------


def seed(state, seed_data, directory):
    """Adds the "schedules" and "scheduleSettings" of a seed; returns {key: id}.

    `directory` is the directory with the seed's users already in. A schedule
    names users by login id or user id ("entry", "participants",
    "permitUser", "otherTo"); without participants the registrant is the one,
    without a registrant the first participant is.
    """
    entries = seed_data.get("schedules", [])
    settings = seed_data.get("scheduleSettings", {})
    if not entries and not settings:
        return {}
    schedules = state.schedules()
    keys = {}

    def user_ref(ref):
        ref = str(ref)
        found = commands.find_user_by_login(directory, ref) or commands.find_user(directory, ref)
        if found is None:
            raise store.StateError("unknown user %s" % ref)
        return found["id"]

    for entry in entries:
        unknown = set(entry) - SEED_KEYS
        if unknown:
            raise store.StateError("unknown schedule members %s" % ", ".join(sorted(unknown)))
        participants = [user_ref(u) for u in entry.get("participants", [])]
        registrant = user_ref(entry["entry"]) if "entry" in entry else None
        if registrant is None and not participants:
            raise store.StateError("a schedule needs an entry or participants")
        registrant = registrant or participants[0]
        fields = {name: str(entry[name]) for name in TEXT_FIELDS if name in entry}
        if repeat.parse_date(fields.get("startdate")) is None:
            raise store.StateError("a schedule needs a startdate yyyymmdd")
        fields.setdefault("enddate", fields["startdate"])
        record = {
            "id": take_id(schedules, entry.get("id")),
            "entry": registrant,
            "pids": participants or [registrant],
            "fields": fields,
            "allday": bool(entry.get("allday", False)),
            "permitUser": [user_ref(u) for u in entry.get("permitUser", [])],
            "otherTo": [user_ref(u) for u in entry.get("otherTo", [])],
            "dates": [str(d) for d in entry.get("dates", [])],
            "visitors": list(entry.get("visitors", [])),
            "deleted": [str(d) for d in entry.get("deleted", [])],
            "refError": entry.get("refError"),
        }
        schedules["schedules"].append(record)
        if "key" in entry:
            keys[entry["key"]] = record["id"]
    for ref, values in settings.items():
        unknown = set(values) - set(DEFAULT_SETTINGS)
        if unknown:
            raise store.StateError("unknown schedule settings %s" % ", ".join(sorted(unknown)))
        schedules["settings"].setdefault(user_ref(ref), {}).update(
            {k: str(v) for k, v in values.items()})
    state.save_schedules(schedules)
    return keys


# Occurrences ----------------------------------------------------------------


def occurrences(record, first, last):
    """(start, end) dates of the schedule's occurrences that touch `first` .. `last`."""
    fields = record["fields"]
    kind = fields.get("repeat", "")
    deleted = set(record["deleted"])
    if kind in repeat.PERIODIC:
        days = repeat.rule_dates(fields, first, last)
    elif kind == "r":
        days = [d for d in map(repeat.parse_date, record["dates"]) if d and first <= d <= last]
    else:
        start = repeat.parse_date(fields["startdate"])
        end = repeat.parse_date(fields["enddate"]) or start
        return [(start, end)] if start <= last and end >= first else []
    return [(d, d) for d in sorted(set(days)) if repeat.date_text(d) not in deleted]


# Replies --------------------------------------------------------------------


def may_see(record, user_id):
    if user_id == record["entry"] or user_id in record["pids"]:
        return True
    level = record["fields"].get("public_level", DEFAULTS["public_level"])
    if level == "permission":
        return user_id in record["permitUser"]
    return level != "secret" and record["fields"].get("level", "0") != "1"


def schedule_reply(ctx, record, directory):
    fields = record["fields"]
    reply = {"status": "ok"}
    for name in TEXT_FIELDS:
        if name in EDIT_PAGE_FIELDS or name in OBJECT_FIELDS:
            continue
        value = fields.get(name, DEFAULTS.get(name))
        if value is None:
            continue
        if name in NO_VALUE_FIELDS and value == "":
            value = NO_VALUE
        reply[name] = value
    if record["allday"]:
        reply["allday"] = "1"
    reply["pids"] = ctx.listing([{"id": u} for u in record["pids"]])
    registrant = commands.find_user(directory, record["entry"]) or {}
    reply["entry"] = {"id": record["entry"], "Name": registrant.get("name", "")}
    if fields.get("iconno"):
        reply["iconno"] = {"no": fields["iconno"]}
    if record["permitUser"]:
        reply["permit_user"] = ctx.listing([{"id": u} for u in record["permitUser"]])
    if record["otherTo"]:
        reply["otherto"] = ctx.listing([{"id": u} for u in record["otherTo"]])
    if fields.get("repeat") == "r":
        reply["dates"] = ctx.listing([{"val": d} for d in sorted(record["dates"])])
    if record["visitors"]:
        reply["visitor"] = ctx.listing(record["visitors"])
    own = ctx.user["id"] in (record["entry"], *record["pids"])
    reply["accessmod"] = "1" if own else "0"
    reply["accessdel"] = "1" if own else "0"
    return reply


def list_item(record, start, end):
    fields = record["fields"]
    return {
        "sid": record["id"],
        "startdate": repeat.date_text(start),
        "enddate": repeat.date_text(end),
        "starttime": fields.get("starttime", ""),
        "endtime": fields.get("endtime", ""),
        "detail": fields.get("detail", ""),
        "repeat": fields.get("repeat", ""),
    }


# Commands -------------------------------------------------------------------


@commands.command(commands.CGI_API, "schref")
def schedule_read(ctx):
    schedule_id = ctx.required("sid")
    record = find(ctx.state.schedules(), schedule_id)
    if record is None:
        raise commands.Refusal(ERRNO_NOT_FOUND, MESSAGE_NOT_FOUND)
    if record["refError"]:
        raise commands.Refusal(record["refError"]["errorno"], record["refError"]["errormessage"])
    if not may_see(record, ctx.user["id"]):
        raise commands.Refusal(ERRNO_NOT_PERMITTED, MESSAGE_NOT_PERMITTED)
    return schedule_reply(ctx, record, ctx.directory)


@commands.command(commands.CGI_API, "schprivate")
def schedule_list(ctx):
    first = repeat.parse_date(ctx.required("date"))
    if first is None:
        raise commands.bad_parameter("date")
    days = VIEW_DAYS.get(ctx.required("proc"))
    if days is None:
        raise commands.bad_parameter("proc")
    # The multicmd form names no user and lists the session's. An empty id names no user:
    # the groupware answers "ok" with nothing listed and no permission to add.
    user_id = ctx.fields.get("id", ctx.user["id"])
    if user_id == "":
        return {"status": "ok", "accessadd": NO_USER_ACCESS_ADD, "slist": ctx.listing([])}
    if commands.find_user(ctx.directory, user_id) is None:
        raise commands.bad_parameter("id")
    last = first + datetime.timedelta(days=days - 1)
    schedules = ctx.state.schedules()
    items = []
    for record in schedules["schedules"]:
        if user_id not in record["pids"]:
            continue
        for start, end in occurrences(record, first, last):
            items.append(list_item(record, start, end))
    items.sort(key=lambda i: (i["startdate"], i["starttime"], int(i["sid"])))
    return {
        "status": "ok",
        "accessadd": settings_of(schedules, user_id)["accessadd"],
        "slist": ctx.listing(items),
    }


@commands.command(commands.CGI_API, "schpsetgen")
def schedule_settings(ctx):
    settings = settings_of(ctx.state.schedules(), ctx.user["id"])
    return {"status": "ok", "unit": settings["unit"], "openperm": settings["openperm"]}


# The multicmd envelope ------------------------------------------------------


def raw_field(raw, name):
    """The undecoded value of form field `name` in a raw body, or None."""
    for piece in raw.split("&"):
        key, eq, value = piece.partition("=")
        if eq and urllib.parse.unquote(key) == name:
            return value
    return None


def decode_envelope(text):
    """The commands of a multicmd JSON text in their numbered order, values decoded.

    Returns a list of (number, {member: text}); raises ValueError when the text
    is no envelope (not an object of objects keyed by decimal numbers, each with
    a "cmd", holding only strings).
    """
    envelope = json.loads(text)
    if not isinstance(envelope, dict):
        raise ValueError("not an object")
    result = []
    for number, command in envelope.items():
        if not number.isdigit() or not isinstance(command, dict) or "cmd" not in command:
            raise ValueError("command %s" % number)
        if not all(isinstance(v, str) for v in command.values()):
            raise ValueError("command %s holds a value that is no string" % number)
        decoded = {k: urllib.parse.unquote(v, errors="replace") for k, v in command.items()}
        result.append((number, decoded))
    result.sort(key=lambda entry: int(entry[0]))
    return result


def log_commands(raw):
    """The decoded commands of a multicmd body for the request log, or None."""
    text = raw_field(raw, "multicmd")
    if text is None:
        return None
    try:
        return [dict(command, number=number) for number, command in decode_envelope(text)]
    except ValueError:
        return None


@commands.command(commands.CGI_API, "multicmd")
def multicmd(ctx):
    text = raw_field(ctx.fields.raw, "multicmd")
    try:
        envelope = decode_envelope(text or "")
    except ValueError as error:
        raise commands.bad_parameter("multicmd: %s" % error) from None
    control = ctx.state.control()
    login = ctx.user["login"]
    reply = {"status": "ok", "servertime": time.strftime("%Y-%m-%d %H:%M:%S")}
    root, changed = faults.take(control, {"cgi": commands.CGI_API, "cmd": "multicmd",
                                          "login": login}, kinds=("root_ng",))
    for number, members in envelope:
        name = members["cmd"]
        rule, fired = faults.take(control, {"cgi": commands.CGI_API, "cmd": name, "login": login,
                                            "sid": members.get("sid")}, kinds=("ng", "drop"))
        changed = changed or fired
        found = commands.COMMANDS.get((commands.CGI_API, name))
        if rule is not None and rule["kind"] == "ng":
            answer = faults.ng_reply(rule)
        elif found is None or not found.session or name == "multicmd":
            answer = {"status": "ng", "errorno": commands.ERRNO_UNKNOWN_COMMAND,
                      "errormessage": commands.MESSAGE_UNKNOWN_COMMAND}
        else:
            fields = commands.Fields([(k, v) for k, v in members.items() if k != "cmd"])
            try:
                answer = found.handler(commands.Context(ctx.state, ctx.options, fields, ctx.user))
                answer.setdefault("status", "ok")
            except commands.Refusal as refusal:
                answer = {"status": "ng", "errorno": refusal.errorno,
                          "errormessage": refusal.message}
        if rule is None or rule["kind"] != "drop":
            reply[number] = answer
    if root is not None:
        reply.update(faults.ng_reply(root))
    if changed:
        ctx.state.save_control(control)
    return reply
