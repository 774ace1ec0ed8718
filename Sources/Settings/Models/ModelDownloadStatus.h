// Where one local model stands: installed at a path (empty when a status check said so), being
// downloaded with a progress fraction, failed with a message, or not installed.
#pragma once

#include <string>
#include <variant>

namespace nuvlo {

struct ModelDownloadStatus {
    struct Available {
        std::string path;
        bool operator==(const Available&) const = default;
    };
    struct Downloading {
        double progress = 0;
        bool operator==(const Downloading&) const = default;
    };
    struct Error {
        std::string message;
        bool operator==(const Error&) const = default;
    };
    struct Downloadable {
        bool operator==(const Downloadable&) const = default;
    };

    std::variant<Available, Downloading, Error, Downloadable> value = Downloadable{};

    static ModelDownloadStatus available(std::string path) { return {Available{std::move(path)}}; }
    static ModelDownloadStatus downloading(double progress) { return {Downloading{progress}}; }
    static ModelDownloadStatus error(std::string message) { return {Error{std::move(message)}}; }
    static ModelDownloadStatus downloadable() { return {Downloadable{}}; }

    bool isAvailable() const { return std::holds_alternative<Available>(value); }
    bool isDownloading() const { return std::holds_alternative<Downloading>(value); }
    // The failure's message; none in every other state.
    const std::string* errorMessage() const
    {
        const auto* failed = std::get_if<Error>(&value);
        return failed ? &failed->message : nullptr;
    }

    bool operator==(const ModelDownloadStatus&) const = default;
};

} // namespace nuvlo
