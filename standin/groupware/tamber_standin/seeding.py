"""Filling a state directory from a seed description (a JSON object).

    {
      "groups": [{"key": "sales", "name": "営業部", "tel": "03-0000-0000",
                  "id": "10", "seq": 1, "children": [...]}],
      "users": [{"login": "taro", "password": "secret", "name": "山田 太郎",
                 "admin": false, "groups": ["sales"], "id": "5", "seq": 1}],
      "bulkUsers": [{"count": 250, "prefix": "user", "password": "password",
                     "namePrefix": "ユーザー", "groups": ["sales"], "admin": false}],
      "faults": [{"kind": "ng", "cmd": "setcmdusers", "errorno": -110}],
      "schedules": [...], "scheduleSettings": {...}   (see schedules.py)
      "options": {"itemForm": "array"}
    }

Every member is optional. Groups nest through "children"; a user's groups
name either a group's "key" or its id. "id" and "seq" default to the next
free number; bulk users are named prefix1, prefix2, ... with the names
namePrefix1, namePrefix2, ...
"""

from . import faults, schedules, store


def _group_ids(keys, refs):
    return [keys.get(ref, ref) for ref in refs]


def load(state, seed_data):
    """Adds what `seed_data` describes to the state (lock held); returns the ids given.

    The result maps group keys to group ids ("groups") and login ids to user
    ids ("users"). Raises StateError or FaultError for a description that
    does not fit the state; nothing is saved then.
    """
    directory = state.directory()
    keys = {}
    users = {}

    def add_groups(entries, parent):
        for entry in entries:
            group_id = store.insert_group(
                directory,
                entry["name"],
                parent,
                entry.get("tel", ""),
                entry.get("id"),
                entry.get("seq"),
            )
            if "key" in entry:
                keys[entry["key"]] = group_id
            add_groups(entry.get("children", []), group_id)

    add_groups(seed_data.get("groups", []), "")
    for entry in seed_data.get("users", []):
        users[entry["login"]] = store.insert_user(
            directory,
            entry["login"],
            entry.get("password", ""),
            entry.get("name", entry["login"]),
            entry.get("admin", False),
            _group_ids(keys, entry.get("groups", [])),
            entry.get("id"),
            entry.get("seq"),
        )
    for bulk in seed_data.get("bulkUsers", []):
        prefix = bulk.get("prefix", "user")
        name_prefix = bulk.get("namePrefix", "ユーザー")
        groups = _group_ids(keys, bulk.get("groups", []))
        for number in range(1, int(bulk["count"]) + 1):
            login = "%s%d" % (prefix, number)
            users[login] = store.insert_user(
                directory,
                login,
                bulk.get("password", "password"),
                "%s%d" % (name_prefix, number),
                bulk.get("admin", False),
                groups,
            )

    control = state.control()
    rules = [faults.validate(rule) for rule in seed_data.get("faults", [])]
    control["faults"].extend(rules)
    control["options"].update(store.validate_options(seed_data.get("options", {})))

    schedule_keys = schedules.seed(state, seed_data, directory)
    state.save_directory(directory)
    if rules or "options" in seed_data:
        state.save_control(control)
    return {"groups": keys, "users": users, "schedules": schedule_keys}
