// Measures what reading one Cybozu reply costs at the bounds the client accepts and beyond
// them: the CPU time and the peak memory of CybozuAPIBaseResponse::parseEnvelope, each reply
// read in a process of its own (which builds the reply text first, as the client holds it).
// For comparison, the XML library's document builder alone on one long attribute.
#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "client/cybozu/api/CybozuAPIBaseResponse.h"
#include "client/cybozu/api/CybozuAPIUsersInfoResponse.h"

namespace {

// Prefix of every failure message.
const char* const PROGRAM = "cybozu_reply_bench";

using Qmsy::API::CybozuAPIBaseResponse;

constexpr std::size_t MAX_BYTES = CybozuAPIBaseResponse::MAX_REPLY_BYTES;

// Takes every reply it is given.
class AnyBody : public CybozuAPIBaseResponse {
  protected:
    // Accepts any body, so the outcome depends only on the checks in `parseEnvelope`.
    bool parse(Poco::XML::Node*) override { return true; }
};

const std::string HEAD =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope "
    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>";
const std::string TAIL = "</soap:Body></soap:Envelope>";

// Wraps a body in the SOAP envelope, which adds the Envelope and Body elements to every case.
std::string reply(const std::string& body) {
    return HEAD + body + TAIL;
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    // Reserves the exact final size, so building multi-megabyte texts does not reallocate.
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::string nested(std::size_t levels) {
    // All opening tags come first, then all closing ones: nested(2) is "<d><d></d></d>".
    return repeated("<d>", levels) + repeated("</d>", levels);
}

// `count` empty elements whose names run through `names` distinct ones, over and over.
std::string namedElements(std::size_t count, std::size_t names) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // The name index cycles with `i % names`: with names 3 the elements are d0, d1, d2, d0,
        // and so on.
        text += "<d" + std::to_string(i % names) + "/>";
    }
    return text;
}

// Pretty-printed users as BaseGetUsersById returns them: 13 nodes each.
std::string users(std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string id = std::to_string(i + 1);
        list += "\n  <user key=\"" + id + "\" version=\"1\" order=\"" + id +
                "\" login_name=\"user" + id + "\" name=\"山田 太郎 " + id +
                "\" status=\"0\" primary_organization=\"10\">\n    <organization key=\"10\"/>\n  "
                "</user>";
    }
    return reply("<base:BaseGetUsersByIdResponse xmlns:base=\"urn:b\"><returns>" + list +
                 "\n</returns></base:BaseGetUsersByIdResponse>");
}

struct Case {
    const char* label;
    std::function<std::string()> text;
    // Reads `text`; "ok", "ng" or the library's failure.
    std::function<std::string(const std::string&)> read;
};

// "read", "fault read" or "refused" (a reply it cannot read).
std::string outcomeOf(const CybozuAPIBaseResponse& response) {
    if (response.getStatus() == "ok") {
        return "read";
    }
    // A refused reply has neither an "ok" status nor a fault code.
    return response.getFaultCode().empty() ? "refused" : "fault read";
}

std::string readAny(const std::string& text) {
    AnyBody response;
    response.parseEnvelope(text);
    return outcomeOf(response);
}

std::string readUsers(const std::string& text) {
    Qmsy::API::CybozuAPIUsersInfoResponse response;
    response.parseEnvelope(text);
    return outcomeOf(response) + " (" + std::to_string(response.getCount()) + " users)";
}

std::string buildAlone(const std::string& text) {
    Poco::XML::DOMParser parser;
    // Any failure of the builder throws, and the catch in `measure` reports it; the document is
    // released when the `AutoPtr` goes out of scope.
    const Poco::AutoPtr<Poco::XML::Document> document =
        parser.parseMemory(text.data(), text.size());
    return "built";
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux `ru_maxrss` is in kilobytes and is a high-water mark, which never drops.
    return usage.ru_maxrss;
}

// Runs `c` in a child process; prints its line of the table.
void measure(const Case& c) {
    int out[2];
    if (pipe(out) != 0) {
        QmsyBench::fail(PROGRAM, "no pipe");
    }
    // Each case runs in a forked child, so one case's peak memory and heap are not carried into
    // the next. The child inherits the parent's memory, which is why it subtracts its own starting
    // peak.
    const pid_t child = fork();
    if (child < 0) {
        QmsyBench::fail(PROGRAM, "no child");
    }
    if (child == 0) {
        close(out[0]);
        // The text is built before `before` is taken, so the last column counts only the reading,
        // not the reply text.
        const std::string text = c.text();
        const long before = peakKilobytes();
        const double start = QmsyBench::cpuMillis();
        std::string outcome;
        try {
            outcome = c.read(text);
        } catch (const std::exception& e) {
            outcome = std::string("exception ") + e.what();
        }
        const double cpu = QmsyBench::cpuMillis() - start;
        char line[512];
        // One table row: label, size in MB, outcome, CPU milliseconds, the child's peak, and the
        // peak added after the text was built.
        const int length = std::snprintf(
            line, sizeof line, "| %s | %.1f MB | %s | %.0f ms | %.0f MB | %.0f MB |\n", c.label,
            static_cast<double>(text.size()) / 1e6, outcome.c_str(), cpu,
            static_cast<double>(peakKilobytes()) / 1024.0,
            static_cast<double>(peakKilobytes() - before) / 1024.0);
        if (write(out[1], line, static_cast<size_t>(length)) != length) {
            _exit(1);
        }
        // `_exit` skips the inherited stdio buffers and exit handlers, so nothing the parent still
        // has buffered is printed twice.
        _exit(0);
    }
    close(out[1]);
    char buffer[512];
    // The child writes one row of at most 512 bytes, which one `read` takes from the pipe.
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // An empty pipe or an abnormal exit of the child, such as one killed for lack of memory, ends
    // the whole run.
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QmsyBench::fail(PROGRAM, std::string(c.label) + ": the child failed");
    }
    // Rows are printed in case order because each child is waited for before the next starts.
    std::fwrite(buffer, 1, static_cast<size_t>(got), stdout);
    std::fflush(stdout);
}

}  // namespace

int main() {
    const std::size_t markup = CybozuAPIBaseResponse::MAX_MARKUP_BYTES;
    const std::size_t nodes = CybozuAPIBaseResponse::MAX_REPLY_NODES;
    const std::size_t names = CybozuAPIBaseResponse::MAX_REPLY_NAMES;
    // `<d a="` is 6 characters and `"/>` is 3, so the tag is exactly `markup` bytes long.
    const std::string longTag = "<d a=\"" + std::string(markup - 9, 'a') + "\"/>";
    const std::vector<Case> cases = {
        {"text of 32 MiB (a fault's diagnosis)",
         [] {
             // Leaves 512 bytes under `MAX_BYTES` for the envelope and the fault markup around the
             // diagnosis.
             return reply("<soap:Fault><soap:Detail><code>1</code><diagnosis>" +
                          std::string(MAX_BYTES - 512, 'd') +
                          "</diagnosis></soap:Detail></soap:Fault>");
         },
         readAny},
        {"tags of 256 KiB (the markup bound) filling 32 MiB",
         [&] { return reply(repeated(longTag, (MAX_BYTES - 512) / longTag.size())); }, readAny},
        {"1,000,000 empty elements (the node bound)",
         [&] { return reply(repeated("<d/>", nodes - 3)); }, readAny},
        {"76,921 users (the node bound)", [&] { return users((nodes - 20) / 13); }, readUsers},
        {"1,000,000 empty elements of 256 names (the name bound)",
         [&] { return reply(namedElements(nodes - 3, names - 2)); }, readAny},
        {"1,000,000 empty elements, each named differently",
         [&] { return reply(namedElements(nodes - 3, nodes)); }, readAny},
        {"nesting of 256 levels (the depth bound)", [] { return reply(nested(254)); }, readAny},
        {"nesting of 200,000 levels", [] { return reply(nested(200000)); }, readAny},
        {"one attribute of 30 MiB",
         [] { return reply("<d a=\"" + std::string(30u << 20, 'a') + "\"/>"); }, readAny},
        {"8,000,000 empty elements", [] { return reply(repeated("<d/>", 8000000)); }, readAny},
        {"without the check: the document builder alone, one attribute of 4 MiB",
         [] { return reply("<d a=\"" + std::string(4u << 20, 'a') + "\"/>"); }, buildAlone},
        {"without the check: the document builder alone, 8,000,000 empty elements",
         [] { return reply(repeated("<d/>", 8000000)); }, buildAlone},
    };
    // The rows form a Markdown table.
    std::printf("| reply | size | outcome | CPU time | peak memory | added by the reading |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Case& c : cases) {
        measure(c);
    }
    return 0;
}
