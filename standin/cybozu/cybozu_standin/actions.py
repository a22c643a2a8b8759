"""The actions the stand-in answers, one handler per (page, action). A
handler gets a Context and returns the "returns" element of its reply, or
raises SoapFault."""

import copy
import datetime
import xml.etree.ElementTree as ET

from . import seeding, store

AUTH_FAULT = "19108"
UNKNOWN_ACTION = "20001"
BAD_PARAMETERS = "20002"
UNKNOWN_EVENT = "20003"

DEFAULT_PERSONAL_PROFILE = {
    "start_time_in_dayview": "8",
    "end_time_in_dayview": "19",
    "show_sunday": "1",
    "show_end_time": "1",
    "plan_menu": "打合せ\n会議\n外出",
    "notify_mail": "0",
    "is_user_address_mail": "0",
    "notify_mail_address": "",
}
DEFAULT_SYSTEM_PROFILE = {
    "plan_menu": "打合せ\n会議\n外出\n来客",
    "event_reserve_unit": "30",
    "event_repeat_max_time": "2",
    "register_private_event": "1",
    "show_memo": "0",
    "show_private_event": "1",
    "show_group_event": "1",
    "show_holiday": "1",
}

HANDLERS = {}


class SoapFault(Exception):
    def __init__(self, code, diagnosis):
        super().__init__(code, diagnosis)
        self.code = code
        self.diagnosis = diagnosis


def action(page, name):
    def register(handler):
        HANDLERS[(page, name)] = handler
        return handler

    return register


class Context:
    """One request: the state held locked, its files read on first use and
    written back by `save`, the parameters element and the user."""

    def __init__(self, state, parameters, user=None):
        self.state = state
        self.parameters = parameters
        self.user = user
        self._files = {}
        self._dirty = set()

    def data(self, name, write=False):
        if name not in self._files:
            self._files[name] = self.state.read(name)
        if write:
            self._dirty.add(name)
        return self._files[name]

    def save(self):
        for name in self._dirty:
            self.state.write(name, self._files[name])

    def texts(self, name):
        return [child.text or "" for child in self.parameters.findall(name)]

    def attribute(self, element, name):
        value = element.get(name)
        if value is None:
            raise SoapFault(BAD_PARAMETERS, "%s に %s がありません。" % (element.tag, name))
        return value


def find_user(directory, login, password):
    for user in directory["users"]:
        if user["login"] == login and store.password_matches(user, password):
            return user
    return None


def _returns():
    return ET.Element("returns")


# Base service -------------------------------------------------------------------------


def _user_element(parent, user):
    element = ET.SubElement(parent, "user", {
        "key": user["id"], "version": user["version"], "order": user["id"],
        "login_name": user["login"], "name": user["name"], "status": "0",
    })
    if user["organizations"]:
        element.set("primary_organization", user["organizations"][0])
    for org in user["organizations"]:
        ET.SubElement(element, "organization", {"key": org})
    return element


@action("PApiBase", "BaseGetUsersByLoginName")
def users_by_login_name(ctx):
    returns = _returns()
    users = ctx.data(store.DIRECTORY_FILE)["users"]
    for name in ctx.texts("login_name"):
        for user in users:
            if user["login"] == name:
                _user_element(returns, user)
    return returns


@action("PApiBase", "BaseGetUsersById")
def users_by_id(ctx):
    returns = _returns()
    users = {u["id"]: u for u in ctx.data(store.DIRECTORY_FILE)["users"]}
    for user_id in ctx.texts("user_id"):
        if user_id in users:
            _user_element(returns, users[user_id])
    return returns


def _versions(ctx, kind, item):
    returns = _returns()
    for entry in ctx.data(store.DIRECTORY_FILE)[kind]:
        ET.SubElement(returns, item,
                      {"id": entry["id"], "version": entry["version"], "operation": "add"})
    return returns


@action("PApiBase", "BaseGetUserVersions")
def user_versions(ctx):
    return _versions(ctx, "users", "user_item")


@action("PApiBase", "BaseGetOrganizationVersions")
def organization_versions(ctx):
    return _versions(ctx, "organizations", "organization_item")


@action("PApiBase", "BaseGetOrganizationsById")
def organizations_by_id(ctx):
    returns = _returns()
    directory = ctx.data(store.DIRECTORY_FILE)
    orgs = {o["id"]: o for o in directory["organizations"]}
    for org_id in ctx.texts("organization_id"):
        if org_id not in orgs:
            continue
        org = orgs[org_id]
        element = ET.SubElement(returns, "organization", {
            "key": org["id"], "version": org["version"], "order": org["id"], "name": org["name"],
        })
        members = [u for u in directory["users"] if org_id in u["organizations"]]
        if members:
            holder = ET.SubElement(element, "members")
            for user in members:
                ET.SubElement(holder, "user", {"id": user["id"]})
    return returns


# Schedule service ---------------------------------------------------------------------


@action("PApiSchedule", "ScheduleGetProfiles")
def profiles(ctx):
    returns = _returns()
    stored = ctx.data(store.SCHEDULE_FILE)["profiles"]
    personal = dict(DEFAULT_PERSONAL_PROFILE)
    personal.update(stored["personal"].get("*", {}))
    personal.update(stored["personal"].get(ctx.user["id"], {}))
    ET.SubElement(returns, "personal_profile", personal)
    if ctx.parameters.get("include_system_profile") == "true":
        system = dict(DEFAULT_SYSTEM_PROFILE)
        system.update(stored["system"])
        ET.SubElement(returns, "system_profile", system)
    return returns


def _event(schedule, event_id):
    if event_id not in schedule["events"]:
        raise SoapFault(UNKNOWN_EVENT, "予定(ID:%s)が見つかりません。" % event_id)
    return ET.fromstring(schedule["events"][event_id])


def _member_ids(event):
    return [user.get("id") for user in event.findall("members/member/user")]


def _event_span(event):
    """The first and last day (YYYY-MM-DD) an event touches; None for an open end."""
    condition = event.find("repeat_info/condition")
    if condition is not None:
        return condition.get("start_date", ""), condition.get("end_date") or None
    starts = [w.get("start", "")[:10] for w in event.findall("when/*")]
    ends = [w.get("end") or w.get("start", "") for w in event.findall("when/*")]
    if not starts:
        return None, None
    return min(starts), max(e[:10] for e in ends)


def _period_day(ctx, name):
    text = ctx.attribute(ctx.parameters, name)
    try:
        return datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").strftime("%Y-%m-%d")
    except ValueError:
        raise SoapFault(BAD_PARAMETERS, "%s の形式が不正です: %s" % (name, text)) from None


@action("PApiSchedule", "ScheduleGetEvents")
def events_of_period(ctx):
    first, last = _period_day(ctx, "start"), _period_day(ctx, "end")
    returns = _returns()
    schedule = ctx.data(store.SCHEDULE_FILE)
    for event_id in sorted(schedule["events"], key=lambda i: (len(i), i)):
        event = ET.fromstring(schedule["events"][event_id])
        members = _member_ids(event)
        if members and ctx.user["id"] not in members:
            continue
        start, end = _event_span(event)
        if start is not None and (start > last or (end is not None and end < first)):
            continue
        returns.append(event)
    return returns


@action("PApiSchedule", "ScheduleGetEventsById")
def events_by_id(ctx):
    returns = _returns()
    schedule = ctx.data(store.SCHEDULE_FILE)
    for event_id in ctx.texts("event_id"):
        if event_id in schedule["events"]:
            returns.append(ET.fromstring(schedule["events"][event_id]))
    return returns


def _written_events(ctx, holder):
    events = holder.findall("schedule_event")
    if not events:
        raise SoapFault(BAD_PARAMETERS, "schedule_event がありません。")
    return events


@action("PApiSchedule", "ScheduleAddEvents")
def add_events(ctx):
    returns = _returns()
    schedule = ctx.data(store.SCHEDULE_FILE, write=True)
    for event in _written_events(ctx, ctx.parameters):
        seeding.store_event(schedule, event, new=True)
        returns.append(event)
    return returns


def _replace(schedule, event):
    old = _event(schedule, event.get("id", ""))
    event.set("version", str(int(old.get("version", "0") or "0") + 1))
    seeding.store_event(schedule, event, new=False)
    return old


@action("PApiSchedule", "ScheduleModifyEvents")
def modify_events(ctx):
    returns = _returns()
    schedule = ctx.data(store.SCHEDULE_FILE, write=True)
    for event in _written_events(ctx, ctx.parameters):
        _replace(schedule, event)
        returns.append(event)
    return returns


def _day(text):
    try:
        return datetime.date.fromisoformat(text)
    except ValueError:
        raise SoapFault(BAD_PARAMETERS, "date の形式が不正です: %s" % text) from None


def _cut_repeat(event, kind, date):
    """Takes the occurrences of `kind` ("this" or "after") on `date` out of a
    repeating event."""
    day = _day(date)
    info = event.find("repeat_info")
    if info is None:
        raise SoapFault(BAD_PARAMETERS, "繰り返し予定ではありません。")
    if kind == "this":
        holder = info.find("exclusive_datetimes")
        if holder is None:
            holder = ET.SubElement(info, "exclusive_datetimes")
        ET.SubElement(holder, "exclusive_datetime", {
            "start": "%sT00:00:00" % day.isoformat(),
            "end": "%sT00:00:00" % (day + datetime.timedelta(days=1)).isoformat(),
        })
    elif kind == "after":
        condition = info.find("condition")
        if condition is not None:
            condition.set("end_date", (day - datetime.timedelta(days=1)).isoformat())
    else:
        raise SoapFault(BAD_PARAMETERS, "type が不正です: %s" % kind)


@action("PApiSchedule", "ScheduleModifyRepeatEvents")
def modify_repeat_events(ctx):
    operation = ctx.parameters.find("operation")
    if operation is None:
        raise SoapFault(BAD_PARAMETERS, "operation がありません。")
    kind, date = ctx.attribute(operation, "type"), ctx.attribute(operation, "date")
    schedule = ctx.data(store.SCHEDULE_FILE, write=True)
    returns = _returns()
    for event in _written_events(ctx, operation):
        if kind == "all":
            original = _replace(schedule, event)
        else:
            original = _event(schedule, event.get("id", ""))
            _cut_repeat(original, kind, date)
            seeding.store_event(schedule, original, new=False)
            if kind == "this":
                event.set("event_type", "normal")
                info = event.find("repeat_info")
                if info is not None:
                    event.remove(info)
            seeding.store_event(schedule, event, new=True)
        result = ET.SubElement(returns, "result")
        for tag, element in (("original", original), ("modified", event)):
            renamed = copy.deepcopy(element)
            renamed.tag = tag
            result.append(renamed)
    return returns


def _drop_user(schedule, event, user_id):
    """Takes the user out of the event's members; an event left without
    members goes."""
    holder = event.find("members")
    for member in list(holder if holder is not None else []):
        user = member.find("user")
        if user is not None and user.get("id") == user_id:
            holder.remove(member)
    if holder is None or len(holder) == 0:
        del schedule["events"][event.get("id")]
    else:
        seeding.store_event(schedule, event, new=False)


@action("PApiSchedule", "ScheduleRemoveEvents")
def remove_events(ctx):
    schedule = ctx.data(store.SCHEDULE_FILE, write=True)
    for event_id in ctx.texts("event_id"):
        _event(schedule, event_id)
        del schedule["events"][event_id]
    return _returns()


@action("PApiSchedule", "ScheduleLeaveEvents")
def leave_events(ctx):
    schedule = ctx.data(store.SCHEDULE_FILE, write=True)
    for event_id in ctx.texts("event_id"):
        _drop_user(schedule, _event(schedule, event_id), ctx.user["id"])
    return _returns()


def _repeat_operation(ctx, leave):
    schedule = ctx.data(store.SCHEDULE_FILE, write=True)
    for operation in ctx.parameters.findall("operation"):
        event_id = ctx.attribute(operation, "event_id")
        kind, date = ctx.attribute(operation, "type"), ctx.attribute(operation, "date")
        event = _event(schedule, event_id)
        if kind == "all" and leave:
            _drop_user(schedule, event, ctx.user["id"])
        elif kind == "all":
            del schedule["events"][event_id]
        else:
            _cut_repeat(event, kind, date)
            seeding.store_event(schedule, event, new=False)
    return _returns()


@action("PApiSchedule", "ScheduleRemoveEventsFromRepeatEvent")
def remove_from_repeat(ctx):
    return _repeat_operation(ctx, leave=False)


@action("PApiSchedule", "ScheduleLeaveEventsFromRepeatEvent")
def leave_from_repeat(ctx):
    return _repeat_operation(ctx, leave=True)


# Message service ----------------------------------------------------------------------


@action("PApiMessage", "MessageCreateThreads")
def create_threads(ctx):
    returns = _returns()
    messages = ctx.data(store.MESSAGES_FILE, write=True)
    threads = [t for c in ctx.parameters.findall("create_thread") for t in c.findall("thread")]
    if not threads:
        raise SoapFault(BAD_PARAMETERS, "thread がありません。")
    for thread in threads:
        content = thread.find("content")
        entry = {
            "id": str(messages["nextThreadId"]),
            "sender": ctx.user["id"],
            "attributes": dict(thread.attrib),
            "addressees": [dict(a.attrib) for a in thread.findall("addressee")],
            "content": dict(content.attrib) if content is not None else None,
        }
        messages["nextThreadId"] += 1
        messages["threads"].append(entry)
        written = copy.deepcopy(thread)
        written.set("id", entry["id"])
        written.set("version", "1")
        returns.append(written)
    return returns
