"""The SOAP side: namespaces, the service table, the check of a request
envelope as the client writes it, and the writing of replies and faults."""

import calendar
import io
import re
import time
import urllib.parse
import xml.etree.ElementTree as ET

# Host part of the service namespaces; the client holds the same constant.
NAMESPACE_HOST = "http://wsdl.qmsy.example"

SOAP = "http://www.w3.org/2003/05/soap-envelope"
XSI = "http://www.w3.org/2001/XMLSchema-instance"
XSD = "http://www.w3.org/2001/XMLSchema"
SECURITY = "http://schemas.xmlsoap.org/ws/2002/12/secext"
UTILITY = "http://schemas.xmlsoap.org/ws/2002/07/utility"
ADDRESSING = "http://schemas.xmlsoap.org/ws/2003/03/addressing"

# Page name -> (prefix of the reply's response element, namespace path).
SERVICES = {
    "PApiBase": ("base", "/base/2008"),
    "PApiSchedule": ("schedule", "/schedule/2008"),
    "PApiAddress": ("address", "/address/2008"),
    "PApiWorkflow": ("workflow", "/workflow/2008"),
    "PApiMail": ("mail", "/mail/2008"),
    "PApiMessage": ("message", "/message/2008"),
    "PApiNotification": ("notification", "/notification/2008"),
    "PApiCBWebSrv": ("cbwebsrv", "/cbwebsrv/2008"),
    "PApiStar": ("star", "/star/2008"),
    "PApiToDo": ("todo", "/todo/2008"),
    "PApiMemo": ("memo", "/memo/2008"),
    "PApiUtil": ("util", "/util_api/2008"),
}

TIMESTAMP_FORMAT = "%Y-%m-%dT%H:%M:%SZ"
EXPIRY_SECONDS = 86400
# How far "Created" may be from the stand-in's clock.
CLOCK_SKEW_SECONDS = 600
USER_AGENT = re.compile(r"Pellisync/\d+\.\d+\.\d+\Z")

REPLY_CONTENT_TYPE = "application/soap+xml; charset=utf-8"


def namespace(page):
    return NAMESPACE_HOST + SERVICES[page][1]


def q(ns, name):
    return "{%s}%s" % (ns, name)


class Envelope:
    """What the check read from a request; `problems` lists what is wrong."""

    def __init__(self):
        self.problems = []
        self.page = None
        self.action = None
        self.username = None
        self.password = None
        self.created = None
        self.expires = None
        self.parameters = None  # the "parameters" element

    def problem(self, text):
        self.problems.append(text)


def _children(element):
    return list(element)


def _expect(envelope, element, tag, what):
    if element is None or element.tag != tag:
        envelope.problem("%s: expected %s, found %s" % (
            what, tag, None if element is None else element.tag))
        return False
    return True


def _must_understand(envelope, element, what):
    if element.get(q(SOAP, "mustUnderstand")) != "1":
        envelope.problem("%s: soap:mustUnderstand is not 1" % what)


def _timestamp(envelope, element, what):
    text = element.text or ""
    try:
        return calendar.timegm(time.strptime(text, TIMESTAMP_FORMAT))
    except ValueError:
        envelope.problem("%s: %r is not %s" % (what, text, TIMESTAMP_FORMAT))
        return None


def _parse(body):
    """The root element and, per element, the namespaces it declares."""
    declared = {}
    pending = {}
    root = None
    for event, item in ET.iterparse(io.BytesIO(body), events=("start-ns", "start")):
        if event == "start-ns":
            pending[item[0]] = item[1]
        else:
            declared[item] = pending
            pending = {}
            if root is None:
                root = item
    return root, declared


def check_headers(envelope, headers, required, body_length):
    """`headers` maps lower-case names to values; with `required` false only
    the ones present are checked (a local start passes few of them)."""
    expected = {
        "content-type": lambda v: v == "application/soap+xml",
        "charset": lambda v: v == "utf-8",
        "cache-control": lambda v: v == "no-cache",
        "pragma": lambda v: v == "no-cache",
        "user-agent": lambda v: USER_AGENT.match(v) is not None,
        "connection": lambda v: v.lower() == "keep-alive",
        "content-length": lambda v: v == str(body_length),
        "action": lambda v: v == envelope.action,
    }
    for name, good in expected.items():
        value = headers.get(name)
        if value is None:
            if required:
                envelope.problem("header %s missing" % name)
        elif not good(value):
            envelope.problem("header %s: %r" % (name, value))


def check_target(envelope, method, path, expected_path, query):
    if method != "POST":
        envelope.problem("method %s" % method)
    if expected_path is not None and path != expected_path:
        envelope.problem("path %s, expected %s" % (path, expected_path))
    fields = urllib.parse.parse_qs(query or "", keep_blank_values=True)
    pages = fields.get("page", [])
    if set(fields) != {"page"} or len(pages) != 1:
        envelope.problem("query %r: expected page=<service>" % query)
    elif pages[0] not in SERVICES:
        envelope.problem("unknown page %s" % pages[0])
    else:
        envelope.page = pages[0]


def check_envelope(envelope, body):
    """Reads the SOAP envelope of a request body (bytes) into `envelope`."""
    if not body.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'):
        envelope.problem("no XML declaration with encoding UTF-8")
    try:
        root, declared = _parse(body)
    except ET.ParseError as error:
        envelope.problem("XML: %s" % error)
        return
    if not _expect(envelope, root, q(SOAP, "Envelope"), "document element"):
        return
    for prefix, uri in (("soap", SOAP), ("xsi", XSI), ("xsd", XSD)):
        if declared[root].get(prefix) != uri:
            envelope.problem("envelope: xmlns:%s is not %s" % (prefix, uri))
    parts = _children(root)
    if len(parts) != 2:
        envelope.problem("envelope: %d children, expected Header and Body" % len(parts))
        return
    header, soap_body = parts
    if _expect(envelope, header, q(SOAP, "Header"), "envelope's first child"):
        _check_header(envelope, header)
    if _expect(envelope, soap_body, q(SOAP, "Body"), "envelope's second child"):
        _check_body(envelope, soap_body, declared)


def _check_header(envelope, header):
    blocks = _children(header)
    names = [(SECURITY, "Security"), (UTILITY, "Timestamp"), (ADDRESSING, "Action")]
    if [b.tag for b in blocks] != [q(ns, name) for ns, name in names]:
        envelope.problem("header blocks %s" % [b.tag for b in blocks])
        return
    security, timestamp, action = blocks
    for block, (_, name) in zip(blocks, names):
        _must_understand(envelope, block, name)
    token = _children(security)
    if [t.tag for t in token] != [q(SECURITY, "UsernameToken")]:
        envelope.problem("Security holds %s" % [t.tag for t in token])
    else:
        fields = _children(token[0])
        if [f.tag for f in fields] != [q(SECURITY, "Username"), q(SECURITY, "Password")]:
            envelope.problem("UsernameToken holds %s" % [f.tag for f in fields])
        else:
            envelope.username = fields[0].text or ""
            envelope.password = fields[1].text or ""
            if fields[1].attrib:
                envelope.problem("Password has attributes %s" % sorted(fields[1].attrib))
    stamps = _children(timestamp)
    if [s.tag for s in stamps] != [q(UTILITY, "Created"), q(UTILITY, "Expires")]:
        envelope.problem("Timestamp holds %s" % [s.tag for s in stamps])
    else:
        envelope.created = stamps[0].text
        envelope.expires = stamps[1].text
        created = _timestamp(envelope, stamps[0], "Created")
        expires = _timestamp(envelope, stamps[1], "Expires")
        if created is not None and expires is not None:
            if expires - created != EXPIRY_SECONDS:
                envelope.problem("Expires is %d s after Created" % (expires - created))
            if abs(created - time.time()) > CLOCK_SKEW_SECONDS:
                envelope.problem("Created %s is far from now" % envelope.created)
    envelope.action = action.text or ""


def _check_body(envelope, soap_body, declared):
    elements = _children(soap_body)
    if len(elements) != 1:
        envelope.problem("Body holds %d elements" % len(elements))
        return
    element = elements[0]
    expected_ns = namespace(envelope.page) if envelope.page else None
    match = re.match(r"\{([^}]*)\}(.*)\Z", element.tag)
    ns, local = match.groups() if match else (None, element.tag)
    if expected_ns is not None and ns != expected_ns:
        envelope.problem("action element in namespace %s, expected %s" % (ns, expected_ns))
    if local != envelope.action:
        envelope.problem("action element %s, WS-Addressing Action %s" % (local, envelope.action))
    params = _children(element)
    if len(params) != 1 or params[0].tag != "parameters":
        envelope.problem("action element holds %s, expected parameters" % [p.tag for p in params])
        return
    if declared[params[0]].get("") != "":
        envelope.problem('parameters without xmlns=""')
    envelope.parameters = params[0]


# Replies ---------------------------------------------------------------------


def reply(page, action, returns, prefix=None, envelope_prefix="soap", part=None,
          envelope_namespace=SOAP):
    """A reply text (str) carrying `returns` (an element named "returns")
    inside "<prefix>:<action>Response". `prefix` "" puts the response element
    in a default namespace; `part` drops "body", "response" or "returns";
    `envelope_namespace` is the namespace bound to the envelope's prefix."""
    service_prefix, _ = SERVICES[page]
    prefix = service_prefix if prefix is None else prefix
    ns = namespace(page)
    qualified = "%s:%sResponse" % (prefix, action) if prefix else action + "Response"
    declaration = ' xmlns:%s="%s"' % (prefix, ns) if prefix else ' xmlns="%s"' % ns
    inner = "" if part == "returns" else ET.tostring(returns, encoding="unicode")
    response = "<%s%s>%s</%s>" % (qualified, declaration, inner, qualified)
    return _envelope(action + "Response", "" if part == "response" else response,
                     envelope_prefix, with_body=part != "body", namespace=envelope_namespace)


def fault(code, diagnosis, action="", envelope_prefix="soap", envelope_namespace=SOAP):
    detail = ET.Element("Detail")
    ET.SubElement(detail, "code").text = code
    ET.SubElement(detail, "diagnosis").text = diagnosis
    ET.SubElement(detail, "cause").text = ""
    ET.SubElement(detail, "counter_measure").text = ""
    inner = "".join(ET.tostring(child, encoding="unicode") for child in detail)
    p = envelope_prefix
    text = (
        "<{p}:Fault><{p}:Code><{p}:Value>{p}:Sender</{p}:Value></{p}:Code>"
        '<{p}:Reason><{p}:Text xml:lang="ja">{reason}</{p}:Text></{p}:Reason>'
        "<{p}:Detail>{inner}</{p}:Detail></{p}:Fault>"
    ).format(p=p, reason=_escape(diagnosis), inner=inner)
    return _envelope(action + "Response", text, envelope_prefix, namespace=envelope_namespace)


def hostile(shape, size, action):
    """A reply text (str) of `shape` (faults.SHAPES) that strains a reader
    with `size` levels, bytes or elements."""
    if shape == "deep-fault":
        return fault("30000", "", action).replace(
            "<diagnosis />", "<diagnosis>%s%s</diagnosis>" % ("<d>" * size, "</d>" * size))
    if shape == "long-diagnosis":
        return fault("30000", "", action).replace(
            "<diagnosis />", "<diagnosis>%s</diagnosis>" % ("d" * size))
    if shape == "deep-body":
        body = "<d>" * size + "</d>" * size
    elif shape == "long-attribute":
        body = '<d a="%s"/>' % ("a" * size)
    elif shape == "many-names":
        body = "".join("<d%d/>" % number for number in range(size))
    else:
        body = "<d/>" * size
    return _envelope(action + "Response", body, "soap")


def _escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _envelope(action, body, p, with_body=True, namespace=SOAP):
    lines = [
        '<?xml version="1.0" encoding="utf-8"?>',
        '<{p}:Envelope xmlns:{p}="{soap}" xmlns:xsi="{xsi}" xmlns:xsd="{xsd}">'.format(
            p=p, soap=namespace, xsi=XSI, xsd=XSD),
        '<{p}:Header><Action xmlns="{wsa}">{action}</Action></{p}:Header>'.format(
            p=p, wsa=ADDRESSING, action=_escape(action)),
    ]
    if with_body:
        lines.append("<{p}:Body>{body}</{p}:Body>".format(p=p, body=body))
    lines.append("</{p}:Envelope>".format(p=p))
    return "\n".join(lines) + "\n"
