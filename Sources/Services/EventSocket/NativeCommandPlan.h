// A native command the backend may run, checked and ready to carry out.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace nuvlo {

struct NativeCommandPlan {
    struct OpenSettings {
        std::optional<std::string> tab;
        bool operator==(const OpenSettings&) const = default;
    };
    struct OpenTask {
        std::string taskId;
        bool operator==(const OpenTask&) const = default;
    };

    std::variant<OpenSettings, OpenTask> command;

    static NativeCommandPlan openSettings(std::optional<std::string> tab) { return {OpenSettings{std::move(tab)}}; }
    static NativeCommandPlan openTask(std::string taskId) { return {OpenTask{std::move(taskId)}}; }
    bool operator==(const NativeCommandPlan&) const = default;
};

} // namespace nuvlo
