// What the custom-models pane asks of the backend under /models/custom: the list, adding,
// changing and deleting a model, trying an endpoint, looking into a Hugging Face repository,
// reading a GGUF header, and a model file's download and its progress. Model ids go into paths
// through URLEncoding::modelPath, so an id can never reach another route; a file path goes into
// the query as one value.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/ConnectionTestRequest.h"
#include "Models/ConnectionTestResponse.h"
#include "Models/CustomModelCreateRequest.h"
#include "Models/CustomModelCreateResponse.h"
#include "Models/CustomModelUpdateRequest.h"
#include "Models/CustomModelsListResponse.h"
#include "Models/DownloadModelResponse.h"
#include "Models/DownloadProgressResponse.h"
#include "Models/GGUFMetadataResponse.h"
#include "Models/HFProbeResponse.h"
#include "Services/APIClient/APIRecords.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<CustomModelsListResponse> listCustomModels(APIClient& client);
// DELETE /models/custom/<id>?delete_files=…&clear_hf_cache=…, both always given.
boost::asio::awaitable<OperationResponse> deleteCustomModel(APIClient& client, std::string modelId, bool deleteFiles,
                                                            bool clearHFCache);
boost::asio::awaitable<CustomModelCreateResponse> createCustomModel(APIClient& client, CustomModelCreateRequest request);
boost::asio::awaitable<CustomModelCreateResponse> updateCustomModel(APIClient& client, std::string modelId,
                                                                    CustomModelUpdateRequest request);
boost::asio::awaitable<ConnectionTestResponse> testCustomModelConnection(APIClient& client, ConnectionTestRequest request);
boost::asio::awaitable<HFProbeResponse> probeHFRepository(APIClient& client, std::string url);
boost::asio::awaitable<GGUFMetadataResponse> fetchRepositoryGGUFMetadata(APIClient& client, std::string repoId,
                                                                         std::string filename);
boost::asio::awaitable<GGUFMetadataResponse> fetchLocalFileGGUFMetadata(APIClient& client, std::string filePath);
// Answered once the download has ended.
boost::asio::awaitable<DownloadModelResponse> downloadCustomModelFile(APIClient& client, std::string modelId,
                                                                      std::string filename);
boost::asio::awaitable<DownloadProgressResponse> fetchCustomModelDownloadProgress(APIClient& client, std::string modelId);

} // namespace nuvlo
