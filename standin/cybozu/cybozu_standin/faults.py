"""Fault switches: rules in the control file that bend the next replies.

A rule is a JSON object with a "kind", optional filters ("action", "page",
"login": the request's user name) and counters: "skip" matching requests
pass untouched first, "count" firings remove the rule (absent: it stays until
cleared), "delay" seconds pass before any reply. One rule fires per request:
the first matching one with nothing left to skip. Kinds and their members:
  fault      a SOAP fault "code" (default "30000") with "diagnosis", HTTP 200
  refuse     the credentials are refused as wrong ones (fault 19108)
  prefix     the normal reply (or the fault the request meets) with the
             response element under "prefix" ("" for a default namespace)
             and the envelope under "envelopePrefix" (default "soap") bound to
             "envelopeNamespace" (default the SOAP 1.2 envelope namespace)
  missing    the normal reply without its "part": "body", "response" (the
             Body left empty) or "returns"
  malformed  HTTP 200 with the normal reply cut short (not well-formed)
  doctype    the normal reply behind a document type declaring an entity
  status     HTTP "status" (default 500) "reason" with a text "body"
  slow       "seconds" of waiting, then the normal reply
  raw        HTTP 200 with "body" as given and "contentType"
  hostile    HTTP 200 with a reply made to strain the reader, of "size":
             "deep-fault" a fault whose diagnosis nests "size" elements,
             "deep-body" a body that nests "size" elements, "long-attribute"
             an attribute of "size" bytes, "long-diagnosis" a fault whose
             diagnosis is a text of "size" bytes, "empty-elements" a body of
             "size" empty elements, "many-names" a body of "size" empty
             elements each named differently (the "shape")
  event-id   the action carried out and answered as usual, but every event
             of the reply (each "schedule_event", and the "modified" event of
             a repeat change) with the id "eventId", or without an id when the
             rule has none
"""

KINDS = ("fault", "refuse", "prefix", "missing", "malformed", "doctype", "status", "slow", "raw",
         "hostile", "event-id")
FILTERS = ("action", "page", "login")
PARTS = ("body", "response", "returns")
SHAPES = ("deep-fault", "deep-body", "long-attribute", "long-diagnosis", "empty-elements",
          "many-names")


class FaultError(ValueError):
    """A rule that cannot be taken."""


def validate(rule):
    """The rule checked, with its numbers normalised."""
    if not isinstance(rule, dict):
        raise FaultError("a fault rule is a JSON object")
    if rule.get("kind") not in KINDS:
        raise FaultError("unknown fault kind %r (known: %s)" % (rule.get("kind"), ", ".join(KINDS)))
    rule = dict(rule)
    for key, least in (("skip", 0), ("count", 1)):
        if rule.get(key) is not None:
            rule[key] = int(rule[key])
            if rule[key] < least:
                raise FaultError("%s must be at least %d" % (key, least))
    for key in ("delay", "seconds"):
        if key in rule:
            rule[key] = float(rule[key])
    if rule["kind"] == "status":
        rule["status"] = int(rule.get("status", 500))
    if rule["kind"] == "missing" and rule.get("part") not in PARTS:
        raise FaultError("a missing rule names a part: %s" % ", ".join(PARTS))
    if rule["kind"] == "hostile":
        if rule.get("shape") not in SHAPES:
            raise FaultError("a hostile rule names a shape: %s" % ", ".join(SHAPES))
        rule["size"] = int(rule.get("size", 0))
        if rule["size"] < 0:
            raise FaultError("size must be at least 0")
    return rule


def take(control, request):
    """The rule that fires for `request` (a dict of the filter values), or
    None; updates the counters in `control`, which the caller saves."""
    fired = None
    for rule in control["faults"]:
        if any(rule.get(key) is not None and rule[key] != request.get(key) for key in FILTERS):
            continue
        if rule.get("skip", 0) > 0:
            rule["skip"] -= 1
        elif fired is None:
            fired = rule
    if fired is not None and fired.get("count") is not None:
        fired["count"] -= 1
        if fired["count"] <= 0:
            control["faults"].remove(fired)
    return fired
