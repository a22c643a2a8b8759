"""Loading a seed (JSON) into a state: organisations, users, profiles,
schedule events, fault rules and options."""

import time
import xml.etree.ElementTree as ET

from . import faults, store


def _next_id(items):
    numbers = [int(item["id"]) for item in items if str(item["id"]).isdigit()]
    return str(max(numbers, default=0) + 1)


def load(state, seed):
    """Adds `seed` to the state held locked by the caller; returns the ids
    given: {"organizations": {key: id}, "users": {login: id}, "events": [id]}."""
    directory = state.read(store.DIRECTORY_FILE)
    schedule = state.read(store.SCHEDULE_FILE)
    control = state.read(store.CONTROL_FILE)
    version = str(int(time.time()))
    given = {"organizations": {}, "users": {}, "events": []}

    for org in seed.get("organizations", []):
        entry = {
            "id": str(org.get("id") or _next_id(directory["organizations"])),
            "name": org.get("name", ""),
            "version": str(org.get("version", version)),
        }
        directory["organizations"].append(entry)
        given["organizations"][org.get("key", entry["id"])] = entry["id"]

    def organization_id(ref):
        ref = str(ref)
        if ref in given["organizations"]:
            return given["organizations"][ref]
        if any(o["id"] == ref for o in directory["organizations"]):
            return ref
        raise store.StateError("unknown organisation %s" % ref)

    for user in seed.get("users", []):
        if "login" not in user:
            raise store.StateError("a user needs a login")
        salt, digest = store.hash_password(user.get("password", ""))
        entry = {
            "id": str(user.get("id") or _next_id(directory["users"])),
            "login": user["login"],
            "salt": salt,
            "passwordHash": digest,
            "name": user.get("name", user["login"]),
            "version": str(user.get("version", version)),
            "organizations": [organization_id(o) for o in user.get("organizations", [])],
        }
        directory["users"].append(entry)
        given["users"][entry["login"]] = entry["id"]

    profiles = seed.get("profiles", {})
    schedule["profiles"]["system"].update(profiles.get("system", {}))
    for login, attributes in profiles.get("personal", {}).items():
        key = login if login == "*" else _user_id(directory, login)
        schedule["profiles"]["personal"].setdefault(key, {}).update(attributes)

    for text in seed.get("events", []):
        event = ET.fromstring(text)
        if event.tag != "schedule_event":
            raise store.StateError("an event is a schedule_event element, not %s" % event.tag)
        given["events"].append(store_event(schedule, event, new=event.get("id") in (None, "-1")))

    control["faults"].extend(faults.validate(rule) for rule in seed.get("faults", []))
    for key, value in seed.get("options", {}).items():
        control["options"][key] = store.validate_option(key, value)

    state.write(store.DIRECTORY_FILE, directory)
    state.write(store.SCHEDULE_FILE, schedule)
    state.write(store.CONTROL_FILE, control)
    return given


def _user_id(directory, login):
    for user in directory["users"]:
        if user["login"] == login:
            return user["id"]
    raise store.StateError("unknown user %s" % login)


def store_event(schedule, event, new):
    """Files the schedule_event element; a new one gets the next id and
    version 1. Returns its id."""
    if new:
        event.set("id", str(schedule["nextEventId"]))
        event.set("version", "1")
    event_id = event.get("id")
    if event_id.isdigit():
        schedule["nextEventId"] = max(schedule["nextEventId"], int(event_id) + 1)
    schedule["events"][event_id] = ET.tostring(event, encoding="unicode")
    return event_id
