// The close code is found however the received bytes are cut: with the upgrade answer in the same
// read as the frames, and with every header and code split across reads.
#include <gtest/gtest.h>

#include "Platform/Network/ServerCloseCode.h"

namespace nuvlo::net {
namespace {

std::string frame(char opcode, const std::string& payload)
{
    std::string bytes{char(0x80 | opcode)};
    if (payload.size() < 126) {
        bytes += char(payload.size());
    } else {
        bytes += char(126);
        bytes += char(payload.size() >> 8);
        bytes += char(payload.size() & 0xff);
    }
    return bytes + payload;
}

TEST(ServerCloseCodeTests, TheFirstCloseFramesCodeIsKeptWhereverTheReadsEnd)
{
    const std::string received = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n" +
                                 frame(0x1, "\r\n\r\n") + frame(0x2, std::string(300, '\x88')) +
                                 frame(0x8, "\x11\x39\xff\xfe") + frame(0x8, "\x03\xe8");
    for (const std::size_t piece : {received.size(), std::size_t(1), std::size_t(7)}) {
        SCOPED_TRACE(piece);
        ServerCloseCode watch;
        for (std::size_t at = 0; at < received.size(); at += piece)
            watch.observe(std::string_view(received).substr(at, piece));
        EXPECT_EQ(watch.code(), 4409);
    }

    ServerCloseCode withoutCode;
    withoutCode.observe("HTTP/1.1 101 Switching Protocols\r\n\r\n" + frame(0x8, "") + frame(0x8, "\x03\xe8"));
    EXPECT_EQ(withoutCode.code(), std::nullopt);
}

} // namespace
} // namespace nuvlo::net
