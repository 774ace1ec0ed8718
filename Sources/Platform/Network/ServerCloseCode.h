// Follows what a server sends on a WebSocket connection, from its upgrade answer on, to keep the
// code of the first close frame. Beast keeps no code from a close whose reason is not UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvlo::net {

class ServerCloseCode {
public:
    // The next bytes received, in order.
    void observe(std::string_view bytes);
    std::optional<int> code() const { return code_; }

private:
    enum class Part { upgradeAnswer, header, payload, done };

    std::size_t takeUpgradeAnswer(std::string_view bytes);
    std::size_t takeHeader(std::string_view bytes);
    std::size_t takePayload(std::string_view bytes);
    void headerComplete();

    Part part_ = Part::upgradeAnswer;
    std::size_t answerEndMatched_ = 0;  // of the blank line that ends the upgrade answer
    std::array<std::uint8_t, 14> header_{};
    std::size_t headerHave_ = 0;
    std::size_t headerNeed_ = 2;
    bool inClose_ = false;
    std::uint64_t payloadLeft_ = 0;
    std::array<std::uint8_t, 2> codeBytes_{};
    std::size_t codeHave_ = 0;
    std::optional<int> code_;
};

} // namespace nuvlo::net
