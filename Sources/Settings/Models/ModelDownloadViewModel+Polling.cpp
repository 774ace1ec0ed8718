// Following the backend's downloads: one polling task per model, the restore of downloads that
// were already running, and the clean-up when the pane goes.
#include "Platform/JSON/IntegerValue.h"
#include "Settings/Models/ModelDownloadViewModel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Services/ModelManagement/ModelManagementAPI.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/Sleep.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

double progressOf(const boost::json::object& answer)
{
    const auto* progress = answer.if_contains("progress");
    return progress && progress->is_number() ? progress->to_number<double>() : 0.0;
}

std::string statusOf(const boost::json::object& answer, std::string_view fallback)
{
    const auto* status = answer.if_contains("status");
    return status && status->is_string() ? std::string(status->get_string()) : std::string(fallback);
}

bool isStoppedStatus(const std::string& status)
{
    return status == "not_found" || status == "error" || status == "user_canceled";
}

// The default draw is a std::function: made before the await, as g++ 12 would free it early.
boost::asio::awaitable<boost::json::object> fetchProgressOf(APIClient& api, const ModelDownloadInfo& model)
{
    auto pending = fetchModelDownloadProgressMetadata(api, model.modelType, model.variantId, systemRandomDraw());
    co_return co_await std::move(pending);
}

std::string replaceDots(std::string text)
{
    std::replace(text.begin(), text.end(), '.', '_');
    return text;
}

// The family and the variant a download id names when split at every "-": its first two pieces.
std::pair<std::string, std::string> familyAndVariantOf(const std::string& id)
{
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= id.size();) {
        const auto dash = std::min(id.find('-', start), id.size());
        if (dash > start)
            pieces.push_back(id.substr(start, dash - start));
        start = dash + 1;
    }
    return {pieces.empty() ? std::string() : pieces[0], pieces.size() < 2 ? std::string() : pieces[1]};
}

} // namespace

boost::json::object ModelDownloadViewModel::progressMetadata(const boost::json::object& answer, const std::string& status)
{
    boost::json::object details;
    const auto copy = [&](std::string_view key) {
        if (const auto* value = answer.if_contains(key))
            details[key] = *value;
    };
    copy("total_downloaded");
    copy("total_size");
    details["status"] = status;
    for (const auto key : {"message", "current_file", "current_file_percent", "files_completed", "total_files"})
        copy(key);
    return details;
}

void ModelDownloadViewModel::startPollingProgress(const ModelDownloadInfo& model)
{
    logger_.info(fmt::format("📊 POLL_START for {}", model.id));
    downloadProgress_[model.id] = 0;
    announce();
    if (const auto running = progressTimers_.find(model.id); running != progressTimers_.end()) {
        tasks_.cancel(running->second.task);
        progressTimers_.erase(running);
    }
    auto self = std::make_shared<runtime::TaskId>(0);
    *self = tasks_.spawn("model progress poll", pollProgress(weak_from_this(), model, self));
    progressTimers_[model.id] = ProgressPoll{*self};
}

boost::asio::awaitable<void> ModelDownloadViewModel::pollProgress(std::weak_ptr<ModelDownloadViewModel> weak,
                                                                  ModelDownloadInfo model,
                                                                  std::shared_ptr<runtime::TaskId> task)
{
    // Held from the first step until the loop ends: a cancel or cleanup() is what lets it go.
    auto self = weak.lock();
    if (!self)
        co_return;
    for (;;) {
        // Awaited apart: g++ 12 mishandles an await in a loop's condition.
        const bool cancelled = co_await runtime::thisTaskCancelled();
        if (cancelled)
            break;
        std::optional<boost::json::object> answer;
        try {
            answer = co_await fetchProgressOf(self->api_, model);
        } catch (const std::exception& error) {
            if (runtime::isCancellation(std::current_exception()))
                break;
            self->logger_.error(fmt::format("📊 POLL error for {}: {}", model.id, LogRedactor::text(error.what())));
        }
        if (!answer) {
            co_await runtime::sleepFor(1s);
            continue;
        }
        const bool goesOn = co_await self->handleProgressAnswer(model, *answer, *task);
        if (!goesOn)
            break;
        co_await runtime::sleepFor(1s);
    }
    const auto registered = self->progressTimers_.find(model.id);
    if (registered != self->progressTimers_.end() && registered->second.task == *task)
        self->progressTimers_.erase(registered);
}

bool ModelDownloadViewModel::isFollowedBeyond(const std::string& id, runtime::TaskId ending) const
{
    const auto registered = progressTimers_.find(id);
    return registered != progressTimers_.end() && (registered->second.task != ending || registered->second.followedAgain);
}

boost::asio::awaitable<bool> ModelDownloadViewModel::handleProgressAnswer(const ModelDownloadInfo& model,
                                                                         const boost::json::object& answer,
                                                                         runtime::TaskId task)
{
    const auto progress = progressOf(answer);
    const auto status = statusOf(answer, "downloading");
    downloadProgressMetadata_[model.id] = progressMetadata(answer, status);
    announce();
    // A download the backend calls completed ends here too, whatever its last progress said.
    const bool stopped = isStoppedStatus(status);
    const bool finished = !stopped && (progress >= 1 || status == "completed");
    if (stopped || finished) {
        // The ending step's reload may find the download running again (a retry, or a catalogue
        // that does not list it yet): this poll then goes on, as the one that follows it.
        if (const auto registered = progressTimers_.find(model.id);
            registered != progressTimers_.end() && registered->second.task == task)
            registered->second.followedAgain = false;
    }
    if (stopped) {
        logger_.info(fmt::format("📊 POLL terminal status '{}' for {}. Stopping.", status, model.id));
        co_await handlePostLoopCleanupUI(model.id, task);
    } else {
        co_await handleProgressUpdateUI(model.id, finished ? 1.0 : progress, task);
        if (!finished)
            co_return true;
        logger_.info(fmt::format("📊 POLL completed for {}", model.id));
    }
    const auto registered = progressTimers_.find(model.id);
    co_return registered != progressTimers_.end() && registered->second.task == task && registered->second.followedAgain;
}

boost::asio::awaitable<void> ModelDownloadViewModel::handleProgressUpdateUI(const std::string& id, double progress,
                                                                            runtime::TaskId task)
{
    const bool cancelled = co_await runtime::thisTaskCancelled();
    if (cancelled) {
        logger_.info(fmt::format("handleProgressUpdateUI: Task for {} canceled. Stopping UI updates.", id));
        co_return;
    }
    if (progress < 1) {
        downloadProgress_[id] = progress;
        announce();
        updateModelProgressEfficient(id, progress);
        co_return;
    }
    logger_.info(fmt::format("handleProgressUpdateUI: Download for {} reached 100%. Clearing progress UI IMMEDIATELY.", id));
    if (!isFollowedBeyond(id, task))
        forgetDownload(id);
    logger_.info("handleProgressUpdateUI: Progress UI cleared. Now refreshing models list...");
    co_await loadModels();
    logger_.info("handleProgressUpdateUI: Models list refreshed.");
}

void ModelDownloadViewModel::updateModelProgressEfficient(const std::string& id, double progress)
{
    DevLogger::shared().info("[TRACE] Enter updateModelProgressEfficient", "MainThreadTrace");
    if (auto* entry = downloadingEntryFor(id)) {
        entry->status = ModelDownloadStatus::downloading(progress);
        announce();
    }
    DevLogger::shared().info("[TRACE] Exit updateModelProgressEfficient", "MainThreadTrace");
}

ModelDownloadInfo* ModelDownloadViewModel::downloadingEntryFor(const std::string& id)
{
    const auto firstDownloading = [this](const auto& qualifies) -> ModelDownloadInfo* {
        for (auto& [group, entries] : modelGroups_)
            for (auto& entry : entries)
                if (qualifies(entry) && entry.status.isDownloading())
                    return &entry;
        return nullptr;
    };
    // Split at every "-", "llm-qwen3-8b" and "llm-qwen3-4b" look alike: an id that names an entry
    // whole belongs to that entry alone.
    if (findEntry(id))
        return firstDownloading([&](const ModelDownloadInfo& entry) { return entry.id == id; });
    // Plain names, not a structured binding: clang 14 (the fuzz build) lets no lambda capture one.
    const auto split = familyAndVariantOf(id);
    const auto& type = split.first;
    const auto& variant = split.second;
    if (const auto group = modelGroups_.find(type); group != modelGroups_.end()) {
        auto& entries = group->second;
        const auto keyed = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.variantId == variant; });
        if (keyed != entries.end() && keyed->status.isDownloading())
            return &*keyed;
    }
    return firstDownloading([&](const ModelDownloadInfo& entry) {
        return entry.modelType == type && (entry.variantId == variant || replaceDots(entry.variantId) == replaceDots(variant));
    });
}

boost::asio::awaitable<void> ModelDownloadViewModel::handlePostLoopCleanupUI(const std::string& id, runtime::TaskId task)
{
    const auto known = downloadProgress_.find(id);
    logger_.info(fmt::format("Streaming for {} finished (loop ended, not 100%, not canceled). Progress: {:f}. Refreshing "
                             "models and cleaning up.",
                             id, known == downloadProgress_.end() ? -1.0 : known->second));
    co_await loadModels();
    // A download the reload found running again stays followed as the restore left it.
    if (isFollowedBeyond(id, task))
        co_return;
    forgetDownload(id);
    logger_.info(fmt::format("Cleaned up {} after stream ended (not 100%, not canceled case).", id));
}

std::optional<ModelDownloadInfo> ModelDownloadViewModel::markModelAsDownloading(const std::string& id, double progress)
{
    auto* entry = findEntry(id);
    if (!entry)
        return std::nullopt;
    entry->status = ModelDownloadStatus::downloading(progress);
    announce();
    return *entry;
}

boost::asio::awaitable<void> ModelDownloadViewModel::restoreActiveDownloadsFromBackend()
{
    std::vector<ModelDownloadInfo> candidates;
    for (const auto& [group, entries] : modelGroups_)
        for (const auto& entry : entries)
            if (!entry.status.isAvailable())
                candidates.push_back(entry);
    for (const auto& candidate : candidates) {
        boost::json::object answer;
        try {
            answer = co_await fetchProgressOf(api_, candidate);
        } catch (const std::exception& error) {
            logger_.debug(fmt::format("No active backend download restored for {}: {}", candidate.id,
                                      LogRedactor::text(error.what())));
            continue;
        }
        const auto status = statusOf(answer, "not_found");
        if (!activeBackendDownloadStatuses_.contains(status))
            continue;
        const auto progress = progressOf(answer);
        downloadProgress_[candidate.id] = progress;
        downloadProgressMetadata_[candidate.id] = progressMetadata(answer, status);
        activeDownloads_.insert(candidate.id);
        announce();
        const auto marked = markModelAsDownloading(candidate.id, progress);
        if (const auto registered = progressTimers_.find(candidate.id); marked && registered != progressTimers_.end())
            registered->second.followedAgain = true;
        else if (marked)
            startPollingProgress(*marked);
        logger_.info(fmt::format("🔁 Restored active backend download for {} at {}%", candidate.id,
                                 json::integerFromDouble<std::int64_t>(progress * 100, json::Fraction::truncated).value_or(0)));
    }
}

void ModelDownloadViewModel::cleanup()
{
    for (const auto& [id, poll] : progressTimers_) {
        tasks_.cancel(poll.task);
        logger_.debug(fmt::format("🧹 Cleaning up progress streaming for {}", id));
    }
    progressTimers_.clear();
    activeDownloads_.clear();
    downloadProgress_.clear();
    downloadProgressMetadata_.clear();
    announce();
    logger_.info("ViewModel cleanup complete.");
}

} // namespace nuvlo
