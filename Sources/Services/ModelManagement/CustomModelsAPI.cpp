#include "Services/ModelManagement/CustomModelsAPI.h"

#include "Models/DownloadModelRequest.h"
#include "Models/GGUFMetadataRequest.h"
#include "Models/HFProbeRequest.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {

namespace {

constexpr const char* customModelsRoot = "/models/custom";
constexpr auto customModelKeys = json::KeyEncodingStrategy::useDefaultKeys;
constexpr auto customModelAnswerKeys = json::KeyDecodingStrategy::useDefaultKeys;

std::string customModelPath(std::string_view modelId) { return "/models/custom/" + URLEncoding::modelPath(modelId); }

const char* customModelFlag(bool value) { return value ? "true" : "false"; }

} // namespace

boost::asio::awaitable<CustomModelsListResponse> listCustomModels(APIClient& client)
{
    co_return co_await client.get<CustomModelsListResponse>(customModelsRoot, customModelAnswerKeys, false);
}

boost::asio::awaitable<OperationResponse> deleteCustomModel(APIClient& client, std::string modelId, bool deleteFiles,
                                                            bool clearHFCache)
{
    auto path = customModelPath(modelId) + URLEncoding::query({{"delete_files", customModelFlag(deleteFiles)},
                                                              {"clear_hf_cache", customModelFlag(clearHFCache)}});
    co_return co_await client.delete_(std::move(path));
}

boost::asio::awaitable<CustomModelCreateResponse> createCustomModel(APIClient& client, CustomModelCreateRequest request)
{
    co_return co_await client.post<CustomModelCreateResponse>(customModelsRoot, std::move(request), customModelKeys,
                                                              customModelAnswerKeys);
}

boost::asio::awaitable<CustomModelCreateResponse> updateCustomModel(APIClient& client, std::string modelId,
                                                                    CustomModelUpdateRequest request)
{
    auto path = customModelPath(modelId);
    co_return co_await client.put<CustomModelCreateResponse>(std::move(path), std::move(request), customModelKeys,
                                                             customModelAnswerKeys);
}

boost::asio::awaitable<ConnectionTestResponse> testCustomModelConnection(APIClient& client, ConnectionTestRequest request)
{
    co_return co_await client.post<ConnectionTestResponse>("/models/custom/connection-test", std::move(request),
                                                           customModelKeys, customModelAnswerKeys);
}

boost::asio::awaitable<HFProbeResponse> probeHFRepository(APIClient& client, std::string url)
{
    HFProbeRequest request{std::move(url)};
    co_return co_await client.post<HFProbeResponse>("/models/custom/probe-hf-repo", std::move(request), customModelKeys,
                                                    customModelAnswerKeys);
}

boost::asio::awaitable<GGUFMetadataResponse> fetchRepositoryGGUFMetadata(APIClient& client, std::string repoId,
                                                                         std::string filename)
{
    GGUFMetadataRequest request{std::move(repoId), std::move(filename)};
    co_return co_await client.post<GGUFMetadataResponse>("/models/custom/gguf-metadata", std::move(request),
                                                         customModelKeys, customModelAnswerKeys);
}

boost::asio::awaitable<GGUFMetadataResponse> fetchLocalFileGGUFMetadata(APIClient& client, std::string filePath)
{
    auto path = "/models/custom/local-gguf-metadata?file_path=" + URLEncoding::queryPath(filePath);
    co_return co_await client.post<GGUFMetadataResponse>(std::move(path), EmptyBody{}, customModelKeys,
                                                         customModelAnswerKeys);
}

boost::asio::awaitable<DownloadModelResponse> downloadCustomModelFile(APIClient& client, std::string modelId,
                                                                      std::string filename)
{
    auto path = customModelPath(modelId) + "/download";
    DownloadModelRequest request{std::move(filename)};
    co_return co_await client.post<DownloadModelResponse>(std::move(path), std::move(request), customModelKeys,
                                                          customModelAnswerKeys);
}

boost::asio::awaitable<DownloadProgressResponse> fetchCustomModelDownloadProgress(APIClient& client, std::string modelId)
{
    auto path = customModelPath(modelId) + "/download/progress";
    co_return co_await client.get<DownloadProgressResponse>(std::move(path), customModelAnswerKeys, false);
}

} // namespace nuvlo
