"""Fault switches: rules in the control file that bend the next answers.

A rule is a JSON object with a "kind" and optional filters:
  "cgi"    the program name ("hvtmr.cgi", "wmconf.cgi"),
  "cmd"    the command ("certify", "setcmdusers", ...),
  "login"  the login id of a login request, or of the session's user,
  "skip"   matching requests to let through untouched before the rule fires,
  "count"  how many times it fires before it is removed (absent: until cleared),
  "delay"  seconds to wait before the answer is written (any kind).
Every matching rule counts the request against its "skip"; of those with
nothing left to skip, the first fires; one rule per request. Kinds and their own members:
  refuse          a login request is refused as for a wrong password
  ng              status "ng" with "errorno" (default -1) and "errormessage"
  every_group     a group list (setcmdgroups only) lists every group of the
                  directory under whatever parent it names, as a groupware
                  that lists the same groups under every parent
  expire          every session is dropped before the request is handled
  empty           HTTP 200 with an empty body
  status          HTTP "status" (default 500) with "reason" and a text "body"
  slow            "seconds" of waiting, then the ordinary answer
  raw             HTTP 200 with "body" as given and "contentType"
  stderr          "bytes" (default 1 MiB) written to standard error first
  no_blank_line   the header lines without the empty line that ends them
  exit            the program ends at once with "exitCode" (default 0),
                  before it reads its input and without output; only the
                  "cgi" filter applies to it
  root_ng         a multicmd request's root gets status "ng" with "errorno"
                  and "errormessage" while its commands are answered as usual
  lost            the command is carried out, then answered with HTTP "status"
                  (default 200) and an empty body: with 200 the reply the groupware
                  gives for a dropped session, with another status (502, 504) a
                  gateway in front of it that passed the request on and gave up
  hangup          the command is carried out, then the program ends without writing
                  anything, as when the connection is closed before the answer; a
                  locally started program gives no output (a web server in front
                  answers for it: lighttpd with 500)
  drop            inside a multicmd request, the command is carried out and its
                  answer left out of the reply, whose root stays "ok"

Inside a multicmd request a rule of kind "ng" whose "cmd" names one of its
commands answers that command alone with "ng", and one of kind "drop" leaves
its answer out; the filter "sid" narrows them (and a plain request) to one
schedule id.
"""

KINDS = (
    "refuse",
    "ng",
    "every_group",
    "expire",
    "empty",
    "status",
    "slow",
    "raw",
    "stderr",
    "no_blank_line",
    "exit",
    "root_ng",
    "lost",
    "hangup",
    "drop",
)

# Kinds that the multicmd command takes itself, never the request as a whole.
INNER_KINDS = ("root_ng", "drop")

FILTERS = ("cgi", "cmd", "login", "sid")

DEFAULT_ERRNO = -1
DEFAULT_MESSAGE = "エラーが発生しました。"


class FaultError(Exception):
    """A rule that cannot be taken."""


def validate(rule):
    """Checks one rule and returns it with its numbers normalised."""
    if not isinstance(rule, dict):
        raise FaultError("a fault rule is a JSON object")
    kind = rule.get("kind")
    if kind not in KINDS:
        raise FaultError("unknown fault kind %r (known: %s)" % (kind, ", ".join(KINDS)))
    rule = dict(rule)
    for key in ("skip", "count"):
        if key in rule and rule[key] is not None:
            rule[key] = int(rule[key])
            if rule[key] < (0 if key == "skip" else 1):
                raise FaultError("%s must be %s" % (key, ">= 0" if key == "skip" else ">= 1"))
    for key in ("delay", "seconds"):
        if key in rule:
            rule[key] = float(rule[key])
    if kind == "status":
        rule["status"] = int(rule.get("status", 500))
    if kind == "lost":
        rule["status"] = int(rule.get("status", 200))
    if kind == "stderr":
        rule["bytes"] = int(rule.get("bytes", 1 << 20))
    if kind == "exit":
        rule["exitCode"] = int(rule.get("exitCode", 0))
        if rule.get("cmd") is not None or rule.get("login") is not None:
            raise FaultError("an exit rule takes only the cgi filter")
    if kind == "refuse":
        if rule.setdefault("cmd", "certify") != "certify":
            raise FaultError("a refuse rule applies to login requests only")
    if kind == "every_group":
        if rule.setdefault("cmd", "setcmdgroups") != "setcmdgroups":
            raise FaultError("an every_group rule applies to group lists only")
    return rule


def _matches(rule, request):
    for key in FILTERS:
        wanted = rule.get(key)
        if wanted is not None and wanted != request.get(key):
            return False
    return True


def ng_reply(rule):
    """The "ng" reply of an "ng" or "root_ng" rule."""
    return {
        "status": "ng",
        "errorno": rule.get("errorno", DEFAULT_ERRNO),
        "errormessage": rule.get("errormessage", DEFAULT_MESSAGE),
    }


def _eligible(kind, early, kinds):
    if kinds is not None:
        return kind in kinds
    if early:
        return kind == "exit"
    return kind != "exit" and kind not in INNER_KINDS


def take(control, request, early=False, kinds=None):
    """Finds the rule that fires for `request` and updates the counters.

    `request` holds the filter values known so far. With `early` only the
    "exit" rules are considered (the input has not been read yet); with
    `kinds` only the rules of those kinds; otherwise the others but the inner
    kinds. Returns (the rule that fired or None, whether `control` was changed
    in place and must be saved by the caller).
    """
    faults = control["faults"]
    fired = None
    changed = False
    for rule in faults:
        if not _eligible(rule["kind"], early, kinds) or not _matches(rule, request):
            continue
        if rule.get("skip", 0) > 0:
            rule["skip"] -= 1
            changed = True
        elif fired is None:
            fired = rule
    if fired is not None and fired.get("count") is not None:
        fired["count"] -= 1
        changed = True
        if fired["count"] <= 0:
            faults.remove(fired)
    return fired, changed
