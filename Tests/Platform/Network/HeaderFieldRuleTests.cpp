// What the request writer puts on the wire for a header from outside, read as the stand-in
// received it: a field that could write a line of its own sends nothing, over HTTP and in the
// WebSocket upgrade alike; everything else goes as given.
#include <numeric>

#include <gtest/gtest.h>

#include "Platform/Network/HttpSession.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/Network/WebSocketTask.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"

namespace nuvlo::net {
namespace {

using testing::ScriptedAnswer;
using testing::StandInBackend;
using testing::StartedTask;

struct HeaderRow {
    std::string label;
    std::string name;
    std::string value;
    // What the refusal's log line says of the header; none when the field is written as given.
    std::optional<std::string> refusal;
};

// The header named as the log line shows it.
std::string badValue(const std::string& shown) { return "\"" + shown + "\" cannot be sent: its value holds a control character."; }
std::string badName(const std::string& shown) { return "\"" + shown + "\" cannot be sent: its name is not a token."; }

// Every refused value carries "secret", so a log line that shows any of it is found.
const std::vector<HeaderRow>& headerRows()
{
    static const std::vector<HeaderRow> rows = {
        {"CR", "X-Check", "secret\rX-Injected: yes", badValue("X-Check")},
        {"LF", "X-Check", "secret\nX-Injected: yes", badValue("X-Check")},
        {"CRLF", "X-Check", "secret\r\nX-Injected: yes", badValue("X-Check")},
        {"CRLF CRLF and a request of its own", "X-Check",
         "secret\r\n\r\nGET /smuggled HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", badValue("X-Check")},
        {"NUL", "X-Check", std::string("secret\0tail", 11), badValue("X-Check")},
        {"another control character (0x01)", "X-Check", "secret\x01", badValue("X-Check")},
        {"a name with a space", "X Check", "v", badName("X…")},
        {"a name with a colon", "X-Check:", "v", badName("X-Check…")},
        {"HTAB", "X-Check", "a\tb", std::nullopt},
        {"visible characters", "X-Check", "!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~", std::nullopt},
        // Beyond the list asked for:
        {"DEL (0x7F)", "X-Check", "secret\x7f", badValue("X-Check")},
        {"the unit separator (0x1F)", "X-Check", "secret\x1f", badValue("X-Check")},
        {"a CR that ends the value", "X-Check", "secret\r", badValue("X-Check")},
        {"a name that carries a value and a line", "Authorization: Bearer secret\r\nX-Injected", "yes", badName("Authorization…")},
        {"an empty name", "", "v", badName("")},
        {"a name with a byte from 0x80", "X-Ch\xc3\xa9" "ck", "v", badName("X-Ch…")},
        {"blanks inside the value", "X-Check", "a  b c", std::nullopt},
        {"bytes from 0x80 in the value", "X-Check", "caf\xc3\xa9", std::nullopt},
        {"an empty value", "X-Check", "", std::nullopt},
        {"every token character in the name", "!#$%&'*+-.^_`|~09azAZ", "v", std::nullopt},
    };
    return rows;
}

class HeaderFieldRuleTest : public testing::PlatformTest {
protected:
    template <typename T>
    StartedTask<T> finished(boost::asio::awaitable<T> work)
    {
        StartedTask<T> task(std::move(work));
        EXPECT_TRUE(env.runUntil([&task] { return task.done(); }));
        return task;
    }

    std::size_t bytesReceived() const
    {
        const auto received = standIn.receivedBytes();
        return std::accumulate(received.begin(), received.end(), std::size_t(0),
                               [](std::size_t sum, const std::string& bytes) { return sum + bytes.size(); });
    }

    // A refused row: the failure kind, nothing on the wire, one log line naming the header.
    template <typename T>
    void expectRefused(const HeaderRow& row, const StartedTask<T>& task, std::size_t bytesBefore)
    {
        const auto failure = task.template failureAs<NetworkError>();
        ASSERT_TRUE(failure.has_value()) << row.label;
        EXPECT_EQ(failure->kind(), NetworkFailure::invalidURL) << row.label;
        EXPECT_EQ(std::string(failure->what()).find("secret"), std::string::npos) << row.label;
        EXPECT_EQ(bytesReceived(), bytesBefore) << row.label;
        const auto entries = platform.systemLog->entries();
        ASSERT_FALSE(entries.empty()) << row.label;
        EXPECT_EQ(entries.back().message, "Request refused: The header " + *row.refusal) << row.label;
        for (const auto& entry : entries)
            EXPECT_EQ(entry.message.find("secret"), std::string::npos) << row.label << ": " << entry.message;
    }

    StandInBackend standIn;
};

TEST_F(HeaderFieldRuleTest, AnHttpRequestWithAHeaderThatWouldWriteALineOfItsOwnSendsNothing)
{
    standIn.script("GET", "/check", {ScriptedAnswer::json(200, "{}")});
    HttpSession session;
    for (const auto& row : headerRows()) {
        HttpRequest request;
        request.url = standIn.url("/check");
        request.headers.add(row.name, row.value);
        const auto requestsBefore = standIn.requestCount();
        const auto bytesBefore = bytesReceived();
        auto task = finished(session.send(std::move(request)));
        if (row.refusal) {
            expectRefused(row, task, bytesBefore);
            EXPECT_EQ(standIn.requestCount(), requestsBefore) << row.label;
            continue;
        }
        ASSERT_FALSE(task.failed()) << row.label;
        EXPECT_EQ(task.value().status, 200) << row.label;
        ASSERT_EQ(standIn.requestCount(), requestsBefore + 1) << row.label;
        EXPECT_NE(standIn.requests().back().raw.find("\r\n" + row.name + ": " + row.value + "\r\n"), std::string::npos)
            << row.label;
    }
}

TEST_F(HeaderFieldRuleTest, AWebSocketUpgradeWithAHeaderThatWouldWriteALineOfItsOwnSendsNothing)
{
    standIn.scriptWebSocket("/ws", {});
    for (const auto& row : headerRows()) {
        WebSocketOptions options;
        options.headers.add(row.name, row.value);
        auto socket = WebSocketTask::create(standIn.wsURL("/ws"), std::move(options));
        const auto socketsBefore = standIn.sockets().size();
        const auto bytesBefore = bytesReceived();
        auto task = finished(socket->connect());
        if (row.refusal) {
            expectRefused(row, task, bytesBefore);
            EXPECT_EQ(standIn.sockets().size(), socketsBefore) << row.label;
            continue;
        }
        ASSERT_FALSE(task.failed()) << row.label;
        ASSERT_EQ(standIn.sockets().size(), socketsBefore + 1) << row.label;
        EXPECT_NE(standIn.sockets().back().upgrade.raw.find("\r\n" + row.name + ": " + row.value + "\r\n"), std::string::npos)
            << row.label;
        socket->cancel();
    }

    // The offered sub-protocols are a header line of the upgrade too.
    WebSocketOptions options;
    options.subprotocols = {"chat\r\nX-Injected: secret"};
    const auto bytesBefore = bytesReceived();
    auto task = finished(WebSocketTask::create(standIn.wsURL("/ws"), std::move(options))->connect());
    expectRefused(HeaderRow{"a sub-protocol with CRLF", "", "", badValue("Sec-WebSocket-Protocol")}, task, bytesBefore);
}

} // namespace
} // namespace nuvlo::net
