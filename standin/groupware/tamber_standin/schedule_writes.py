"""The schedule writes: entry (add and change), delete, and the edit page.

They keep schedules.json in the form described in schedules.py. A change or
deletion of a repeating schedule names its occurrences with "modkind": "3"
the whole series, "1" the occurrence on "seldate" (split off as a schedule of
its own, or dropped), "2" the occurrences from "seldate" on (the series ends
the day before; a change starts a new series there).
"""

import datetime
import html
import re
import time

from . import commands, repeat, schedules

ERRNO_NO_ADD_PERMISSION = -2101
ERRNO_SECRET_REFUSED = -2123
ERRNO_VIEWERS_REFUSED = -2124
ERRNO_NOT_EDITABLE = -2179
MESSAGE_NO_ADD_PERMISSION = "予定を登録する権限がありません。"
MESSAGE_SECRET_REFUSED = "シークレットの予定は登録できません。"
MESSAGE_VIEWERS_REFUSED = "閲覧先を指定した予定は登録できません。"
MESSAGE_NOT_CHANGEABLE = "この予定を変更する権限がありません。"
MESSAGE_NOT_EDITABLE = "この予定は変更できません。"

MODIFY_THIS = "1"
MODIFY_AFTER = "2"
MODIFY_ALL = "3"

# Form fields kept as they come, by the stored member they fill.
PLAIN_FIELDS = {
    "starttime": "starttime", "endtime": "endtime", "Detail": "detail", "Other": "other",
    "Memo": "memo", "flag": "flag", "o365_teams_flg": "o365_teams_flg", "iconno": "iconno",
    "approvereq": "approvreq", "aprvmailnotice": "aprvmailnotice", "interval": "interval",
    "everyweekday": "everyweekday", "everyweek": "everyweek", "tagcolor": "tagcolor",
    "alarm": "alarm", "alarmtime": "alarmtime", "schcolor": "schcolor",
    "visit_contact": "visit_contact", "visit_location": "visit_location",
    "visit_locationdtl": "locationdtl", "visit_note": "visit_note",
}
# Form fields whose "--" means empty.
NO_VALUE_FIELDS = ("event", "place")
# Flags the form sends as "2" (on) or "1" (off); stored "1" or "0".
FLAG_FIELDS = ("outflg", "reserve", "rankflg")
REPEAT_FIELDS = ("repeat", "interval", "everyweekday", "everyweek")
REPEAT_KINDS = ("",) + repeat.PERIODIC + ("r",)
VISITOR_FIELD = re.compile(r"visit_(officename|members|Name)(.+)")
# How far a count of repetitions ("rependtimes") is followed.
MAX_REPETITION_YEARS = 100


def now_text():
    return time.strftime("%Y-%m-%d %H:%M:%S")


def user_ids(ctx, name):
    ids = ctx.fields.get_all(name)
    for user_id in ids:
        if commands.find_user(ctx.directory, user_id) is None:
            raise commands.bad_parameter(name)
    return ids


def own(record, user_id):
    return user_id == record["entry"] or user_id in record["pids"]


def nth_date(fields, count):
    """The date of the rule's `count`-th occurrence, or None."""
    start = repeat.parse_date(fields["startdate"])
    rule = dict(fields, enddate="99991231")
    seen = 0
    for year in range(start.year, start.year + MAX_REPETITION_YEARS):
        first = max(start, datetime.date(year, 1, 1))
        dates = repeat.rule_dates(rule, first, datetime.date(year, 12, 31))
        if seen + len(dates) >= count:
            return dates[count - seen - 1]
        seen += len(dates)
    return None


def read_form(ctx):
    """The stored members, lists and visitors of an entry form."""
    fields = {}
    startdate = ctx.fields.get("startdate", "")
    if repeat.parse_date(startdate) is None:
        raise commands.bad_parameter("startdate")
    fields["startdate"] = startdate
    for name, stored in PLAIN_FIELDS.items():
        value = ctx.fields.get(name)
        if value is not None:
            fields[stored] = value
    for name in NO_VALUE_FIELDS:
        value = ctx.fields.get(name, "")
        fields[name] = "" if value == schedules.NO_VALUE else value
    for name in FLAG_FIELDS:
        value = ctx.fields.get(name)
        if value is not None:
            fields[name] = "1" if value == "2" else "0"
    kind = ctx.fields.get("repeat", "")
    if kind not in REPEAT_KINDS:
        raise commands.bad_parameter("repeat")
    fields["repeat"] = kind
    public_level = ctx.fields.get("public_level")
    if public_level is not None:
        if public_level not in ("", "open", "secret", "permission"):
            raise commands.bad_parameter("public_level")
        fields["public_level"] = public_level or "open"
    level = ctx.fields.get("level")
    if level is not None:
        fields["level"] = level
    times = ctx.fields.get("rependtimes")
    if times is not None:
        count = repeat.positive_number(times)
        last = nth_date(fields, count) if count and kind in repeat.PERIODIC else None
        if last is None:
            raise commands.bad_parameter("rependtimes")
        fields["enddate"] = repeat.date_text(last)
    else:
        fields["enddate"] = ctx.fields.get("enddate", "")
    end = repeat.parse_date(fields["enddate"])
    if end is None or end < repeat.parse_date(startdate):
        raise commands.bad_parameter("enddate")
    visitors = {}
    for name in ctx.fields.names():
        match = VISITOR_FIELD.fullmatch(name)
        if match:
            visitors.setdefault(match.group(2), {})[match.group(1)] = ctx.fields.get(name)
    order = sorted(visitors, key=lambda k: (not k.isdigit(), int(k) if k.isdigit() else 0, k))
    dates = ctx.fields.get_all("dates")
    if kind == "r" and not all(repeat.parse_date(d) for d in dates):
        raise commands.bad_parameter("dates")
    return {
        "fields": fields,
        "pids": user_ids(ctx, "pids"),
        "permitUser": user_ids(ctx, "permit_user"),
        "otherTo": user_ids(ctx, "otherto"),
        "dates": dates if kind == "r" else [],
        "visitors": [{"officename": visitors[k].get("officename", ""),
                      "Name": visitors[k].get("Name", ""),
                      "members": visitors[k].get("members", "")} for k in order],
    }


def check_disclosure(form, settings):
    if settings["openperm"] == "1":
        return
    fields = form["fields"]
    if fields.get("public_level") == "permission":
        raise commands.Refusal(ERRNO_VIEWERS_REFUSED, MESSAGE_VIEWERS_REFUSED)
    if fields.get("public_level") == "secret" or fields.get("level") == "1":
        raise commands.Refusal(ERRNO_SECRET_REFUSED, MESSAGE_SECRET_REFUSED)


def new_record(store, form, user_id):
    stamp = now_text()
    form["fields"].update({"cretime": stamp, "updtime": stamp})
    record = {
        "id": schedules.take_id(store),
        "entry": user_id,
        "allday": False,
        "deleted": [],
        "refError": None,
    }
    record.update(form)
    record["pids"] = form["pids"] or [user_id]
    store["schedules"].append(record)
    return record


def replace_record(record, form):
    """The record takes the form's content; id, registrant, creation time and the deleted
    dates stay."""
    created = record["fields"].get("cretime", schedules.DEFAULTS["cretime"])
    form["fields"].update({"cretime": created, "updtime": now_text()})
    pids = form["pids"] or record["pids"]
    record.update(form)
    record["pids"] = pids


def selected_date(ctx):
    text = ctx.fields.get("seldate", "")
    day = repeat.parse_date(text)
    if day is None:
        raise commands.bad_parameter("seldate")
    return day


def changeable_record(ctx, store):
    record = schedules.find(store, ctx.required("sid"))
    if record is None:
        raise commands.Refusal(schedules.ERRNO_NOT_FOUND, schedules.MESSAGE_NOT_FOUND)
    if not own(record, ctx.user["id"]):
        raise commands.Refusal(schedules.ERRNO_NOT_PERMITTED, MESSAGE_NOT_CHANGEABLE)
    return record


def drop_occurrence(record, day):
    text = repeat.date_text(day)
    if record["fields"].get("repeat") == "r":
        record["dates"] = [d for d in record["dates"] if d != text]
    elif text not in record["deleted"]:
        record["deleted"].append(text)
        record["deleted"].sort()


def end_before(store, record, day):
    """Ends the series the day before `day`; removes it when nothing is left."""
    start = repeat.parse_date(record["fields"]["startdate"])
    if day <= start:
        store["schedules"].remove(record)
        return
    last = day - datetime.timedelta(days=1)
    record["fields"]["enddate"] = repeat.date_text(last)
    record["dates"] = [d for d in record["dates"] if d <= record["fields"]["enddate"]]


@commands.command(commands.CGI_API, "schcmdentry")
def schedule_entry(ctx):
    store = ctx.state.schedules()
    settings = schedules.settings_of(store, ctx.user["id"])
    sid = ctx.fields.get("sid")
    if sid is None and settings["accessadd"] != "1":
        raise commands.Refusal(ERRNO_NO_ADD_PERMISSION, MESSAGE_NO_ADD_PERMISSION)
    form = read_form(ctx)
    check_disclosure(form, settings)
    if sid is None:
        record = new_record(store, form, ctx.user["id"])
    else:
        record = changeable_record(ctx, store)
        kind = ctx.fields.get("modkind", MODIFY_ALL)
        repeating = record["fields"].get("repeat", "") != ""
        if not repeating or kind == MODIFY_ALL:
            replace_record(record, form)
        elif kind == MODIFY_THIS:
            day = selected_date(ctx)
            drop_occurrence(record, day)
            for name in REPEAT_FIELDS:
                form["fields"].pop(name, None)
            form["fields"]["repeat"] = ""
            form["dates"] = []
            form["pids"] = form["pids"] or record["pids"]
            record = new_record(store, form, record["entry"])
        elif kind == MODIFY_AFTER:
            day = selected_date(ctx)
            start = repeat.parse_date(form["fields"]["startdate"])
            if start < day:
                form["fields"]["startdate"] = repeat.date_text(day)
                if repeat.parse_date(form["fields"]["enddate"]) < day:
                    raise commands.bad_parameter("enddate")
            form["pids"] = form["pids"] or record["pids"]
            registrant = record["entry"]
            end_before(store, record, day)
            record = new_record(store, form, registrant)
        else:
            raise commands.bad_parameter("modkind")
    ctx.state.save_schedules(store)
    return {"status": "ok", "sid": record["id"]}


@commands.command(commands.CGI_API, "schdel")
def schedule_delete(ctx):
    store = ctx.state.schedules()
    record = changeable_record(ctx, store)
    kind = ctx.fields.get("modkind", MODIFY_ALL)
    repeating = record["fields"].get("repeat", "") != ""
    if not repeating or kind == MODIFY_ALL:
        store["schedules"].remove(record)
    elif kind == MODIFY_THIS:
        drop_occurrence(record, selected_date(ctx))
    elif kind == MODIFY_AFTER:
        end_before(store, record, selected_date(ctx))
    else:
        raise commands.bad_parameter("modkind")
    ctx.state.save_schedules(store)
    return {"status": "ok"}


# The edit page ---------------------------------------------------------------

EDIT_PAGE = """<!DOCTYPE html>
<html lang="ja">
<head><meta charset="UTF-8"><title>予定の変更</title></head>
<body>
<div id="sch-entry" class="entry">
<form method="post" action="hvtmr.cgi">
<input value="schcmdentry" type="hidden" name="cmd" />
<input value="{sid}" type="hidden" name="sid" />
<input value="{startdate}" type="text" name="startdate" />
<input value="{enddate}" type="text" name="enddate" />
<input value="{detail}" type="text" name="Detail" />
<textarea name="Memo">{memo}</textarea>
<input value="{contact}" type="hidden" name="visit_contact" data-name="{contact}" />
<input value="{location}" type="hidden" name="visit_location" />
<input value="{locationdtl}" type="text" name="visit_locationdtl" />
<input value="{note}" type="hidden" name="visit_note" />
</form>
</div>
</body>
</html>
"""


def edit_page(record):
    fields = record["fields"]

    def value(name):
        return html.escape(fields.get(name, ""), quote=True)

    return EDIT_PAGE.format(
        sid=html.escape(record["id"]), startdate=value("startdate"), enddate=value("enddate"),
        detail=value("detail"), memo=value("memo"), contact=value("visit_contact"),
        location=value("visit_location"), locationdtl=value("locationdtl"),
        note=value("visit_note"))


@commands.command(commands.CGI_API, "schmod")
def schedule_edit_page(ctx):
    record = schedules.find(ctx.state.schedules(), ctx.required("sid"))
    if record is None:
        raise commands.Refusal(schedules.ERRNO_NOT_FOUND, schedules.MESSAGE_NOT_FOUND)
    if not schedules.may_see(record, ctx.user["id"]):
        raise commands.Refusal(schedules.ERRNO_NOT_PERMITTED, schedules.MESSAGE_NOT_PERMITTED)
    if not own(record, ctx.user["id"]):
        raise commands.Refusal(ERRNO_NOT_EDITABLE, MESSAGE_NOT_EDITABLE)
    return {"status": "ok", "html": edit_page(record)}
