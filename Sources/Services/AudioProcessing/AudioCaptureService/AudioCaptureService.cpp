#include "Services/AudioProcessing/AudioCaptureService.h"

namespace nuvlo {

std::map<std::string, std::string>& AudioCaptureService::activeRecordingOwnersByInstance()
{
    static std::map<std::string, std::string> owners;
    return owners;
}

} // namespace nuvlo
