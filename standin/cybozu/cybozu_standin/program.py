"""One request: the checks, the fault switches, the action and the reply, for
the HTTP server and for the local "ag.cgi" program alike."""

import base64
import copy
import os
import re
import sys
import time
import xml.etree.ElementTree as ET

from . import actions, faults, soap, store

PROGRAM = "ag.cgi"
REFUSED_DIAGNOSIS = "ログイン名またはパスワードが正しくありません。"
UNKNOWN_ACTION_DIAGNOSIS = "APIが見つかりません: %s"
DEFAULT_FAULT_DIAGNOSIS = "エラーが発生しました。"
# Placed after the XML declaration by the "doctype" switch.
DOCTYPE = '<!DOCTYPE soap:Envelope [<!ENTITY standin "declared">]>'
LOGGED_HEADERS = ("content-type", "content-length", "action", "charset", "user-agent",
                  "cache-control", "pragma", "connection", "host", "authorization")
PASSWORD_ELEMENT = re.compile(r"(<(?:\w+:)?Password\b[^>]*>)(.*?)(</(?:\w+:)?Password>)", re.S)


class Reply:
    def __init__(self, status, reason, content_type, body, headers=()):
        self.status = status
        self.reason = reason
        self.content_type = content_type
        self.body = body.encode("utf-8") if isinstance(body, str) else body
        self.headers = list(headers)


def _mask(text):
    return "********" if text else text


def _compact(element):
    """The element's text without the white space that indentation adds."""
    element = copy.deepcopy(element)
    for node in element.iter():
        if node.text is not None and not node.text.strip() and len(node):
            node.text = None
        if node.tail is not None and not node.tail.strip():
            node.tail = None
    return ET.tostring(element, encoding="unicode")


def _basic_user(headers):
    value = headers.get("authorization", "")
    if not value.startswith("Basic "):
        return None
    try:
        return base64.b64decode(value[6:], validate=True).decode("utf-8")
    except ValueError:
        return None


def handle(state, request):
    """`request`: method, path, query, headers (lower-case names), body
    (bytes), transport ("http", "https" or "local") and expectedPath (None: any)."""
    envelope = soap.Envelope()
    soap.check_target(envelope, request["method"], request["path"], request.get("expectedPath"),
                      request["query"])
    soap.check_envelope(envelope, request["body"])
    soap.check_headers(envelope, request["headers"], request["transport"] != "local",
                       len(request["body"]))
    headers = request["headers"]
    entry = {
        "time": time.time(),
        "transport": request["transport"],
        "method": request["method"],
        "path": request["path"],
        "query": request["query"],
        "page": envelope.page,
        "action": envelope.action,
        "headers": {name: headers[name] for name in LOGGED_HEADERS if name in headers},
        "username": envelope.username,
        "password": None if envelope.password is None else _mask(envelope.password),
        "created": envelope.created,
        "expires": envelope.expires,
        "parameters": None if envelope.parameters is None else _compact(envelope.parameters),
        "problems": envelope.problems,
        "credentials": None,
        "fault": None,
        "reply": None,
        "body": PASSWORD_ELEMENT.sub(lambda m: m.group(1) + _mask(m.group(2)) + m.group(3),
                                     request["body"].decode("utf-8", "replace")),
    }
    if "authorization" in headers:
        user = _basic_user(headers) or ""
        entry["headers"]["authorization"] = "Basic %s:********" % user.split(":", 1)[0]

    rule = None
    with state.locked():
        control = state.read(store.CONTROL_FILE)
        options = control["options"]
        if options.get("basicAuth") and _basic_user(headers) != options["basicAuth"]:
            reply = Reply(401, "Unauthorized", "text/plain", "authorization required\n",
                          [("WWW-Authenticate", 'Basic realm="ag.cgi"')])
        elif envelope.problems:
            reply = Reply(400, "Bad Request", "text/plain", "\n".join(envelope.problems) + "\n")
        else:
            if control["faults"]:
                rule = faults.take(control, {"action": envelope.action, "page": envelope.page,
                                             "login": envelope.username})
                state.write(store.CONTROL_FILE, control)
                entry["fault"] = rule and rule["kind"]
            reply = _answer(state, envelope, rule, entry)
            if options.get("crlf") and reply.status == 200:
                reply.body = reply.body.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        entry["http"] = reply.status
        state.append_log(entry)
    if rule is not None:
        time.sleep(rule.get("delay", 0) + (rule.get("seconds", 0) if rule["kind"] == "slow" else 0))
    return reply


def _soap(text):
    return Reply(200, "OK", soap.REPLY_CONTENT_TYPE, text)


def _answer(state, envelope, rule, entry):
    kind = rule["kind"] if rule else None
    if kind == "status":
        return Reply(rule["status"], rule.get("reason", "Error"), "text/plain",
                     rule.get("body", "error %d\n" % rule["status"]))
    if kind == "raw":
        return Reply(200, "OK", rule.get("contentType", soap.REPLY_CONTENT_TYPE),
                     rule.get("body", ""))
    if kind == "hostile":
        return _soap(soap.hostile(rule["shape"], rule["size"], envelope.action))
    envelope_prefix = rule.get("envelopePrefix", "soap") if kind == "prefix" else "soap"
    envelope_namespace = (rule.get("envelopeNamespace", soap.SOAP) if kind == "prefix"
                          else soap.SOAP)
    if kind == "fault":
        entry["reply"] = rule.get("code", "30000")
        return _soap(soap.fault(entry["reply"], rule.get("diagnosis", DEFAULT_FAULT_DIAGNOSIS),
                                envelope.action, envelope_prefix))

    user = actions.find_user(state.read(store.DIRECTORY_FILE), envelope.username,
                             envelope.password)
    entry["credentials"] = "accepted" if user is not None and kind != "refuse" else "refused"
    handler = actions.HANDLERS.get((envelope.page, envelope.action))
    try:
        if entry["credentials"] == "refused":
            raise actions.SoapFault(actions.AUTH_FAULT, REFUSED_DIAGNOSIS)
        if handler is None:
            raise actions.SoapFault(actions.UNKNOWN_ACTION,
                                    UNKNOWN_ACTION_DIAGNOSIS % envelope.action)
        context = actions.Context(state, envelope.parameters, user)
        returns = handler(context)
        context.save()
        if kind == "event-id":
            _set_event_ids(returns, rule.get("eventId"))
    except actions.SoapFault as fault:
        entry["reply"] = fault.code
        return _soap(soap.fault(fault.code, fault.diagnosis, envelope.action, envelope_prefix,
                                envelope_namespace))

    entry["reply"] = "ok"
    text = soap.reply(envelope.page, envelope.action, returns,
                      prefix=rule.get("prefix") if kind == "prefix" else None,
                      envelope_prefix=envelope_prefix,
                      part=rule["part"] if kind == "missing" else None,
                      envelope_namespace=envelope_namespace)
    if kind == "malformed":
        text = text[: len(text) // 2]
    elif kind == "doctype":
        declaration, rest = text.split("\n", 1)
        text = "%s\n%s\n%s" % (declaration, DOCTYPE,
                               rest.replace("</Action>", "&standin;</Action>", 1))
    return _soap(text)


def _set_event_ids(returns, event_id):
    """Gives every event of `returns` (each "schedule_event", and the
    "modified" event of a repeat change) the id `event_id`, or no id when it
    is None."""
    for element in returns.iter():
        if element.tag in ("schedule_event", "modified"):
            if event_id is None:
                element.attrib.pop("id", None)
            else:
                element.set("id", event_id)


def main():
    """The local program: a CGI request from the environment and standard
    input, the reply as CGI output on standard output."""
    try:
        state = store.State.from_environment()
    except store.StateError as error:
        sys.stdout.write("Status: 500 Internal Server Error\r\nContent-Type: text/plain\r\n\r\n")
        sys.stdout.write("%s\n" % error)
        return 0
    headers = {}
    for name, value in os.environ.items():
        if name.startswith("HTTP_"):
            headers[name[5:].lower().replace("_", "-")] = value
    for name in ("CONTENT_TYPE", "CONTENT_LENGTH"):
        if os.environ.get(name):
            headers[name.lower().replace("_", "-")] = os.environ[name]
    length = int(os.environ.get("CONTENT_LENGTH") or 0)
    body = sys.stdin.buffer.read(length) if length > 0 else b""
    script = os.environ.get("SCRIPT_NAME", "")
    reply = handle(state, {
        "method": os.environ.get("REQUEST_METHOD", ""),
        "path": script,
        # A web server names the program in SCRIPT_NAME; a local start may leave it out.
        "expectedPath": script if not script or script.endswith("/" + PROGRAM)
        else ".../" + PROGRAM,
        "query": os.environ.get("QUERY_STRING", ""),
        "headers": headers,
        "body": body,
        "transport": "local",
    })
    out = sys.stdout.buffer
    if reply.status != 200:
        out.write(b"Status: %d %s\r\n" % (reply.status, reply.reason.encode("ascii")))
    for name, value in reply.headers:
        out.write(("%s: %s\r\n" % (name, value)).encode("ascii"))
    out.write(b"Content-Type: " + reply.content_type.encode("ascii") + b"\r\n\r\n")
    out.write(reply.body)
    out.flush()
    return 0
