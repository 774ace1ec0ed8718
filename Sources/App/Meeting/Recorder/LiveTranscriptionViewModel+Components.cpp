// The recorder's post-processing, analysis and history, and its members of their names, each a
// call into the component that owns it.
#include "App/Meeting/Analysis/MeetingAnalysis.h"
#include "App/Meeting/History/MeetingHistory.h"
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

namespace nuvlo::meeting {

void LiveTranscriptionViewModel::makeComponents()
{
    analysis_ = std::make_shared<MeetingAnalysis>(static_cast<MeetingAnalysisSession&>(*this),
                                                  static_cast<MeetingAnalysisValues&>(*this));
    postProcessing_ = std::make_shared<MeetingPostProcessing>(static_cast<PostProcessingSession&>(*this),
                                                              static_cast<PostProcessingValues&>(*this));
    history_ = std::make_shared<MeetingHistory>(static_cast<MeetingHistorySession&>(*this),
                                                static_cast<MeetingHistoryValues&>(*this),
                                                static_cast<MeetingAnalysisValues&>(*this));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::preloadRetranscriptionModelIfNeeded()
{
    return postProcessing_->preloadRetranscriptionModelIfNeeded();
}

void LiveTranscriptionViewModel::startRetranscribeCadence() { postProcessing_->startRetranscribeCadence(); }

void LiveTranscriptionViewModel::stopRetranscribeCadence() { postProcessing_->stopRetranscribeCadence(); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::startPostProcessing(std::string operation, bool startedAutomatically)
{
    return postProcessing_->startPostProcessing(std::move(operation), startedAutomatically);
}

boost::asio::awaitable<bool> LiveTranscriptionViewModel::performOnStopTailRetranscription()
{
    return postProcessing_->performOnStopTailRetranscription();
}

void LiveTranscriptionViewModel::resetPostProcessingDisplayForNewMeeting()
{
    postProcessing_->resetPostProcessingDisplayForNewMeeting();
}

void LiveTranscriptionViewModel::clearInactivePostProcessingDisplay(const std::optional<std::string>& meetingId)
{
    postProcessing_->clearInactivePostProcessingDisplay(meetingId);
}

boost::asio::awaitable<bool> LiveTranscriptionViewModel::attemptDeferredTailRetranscription(std::string meetingId,
                                                                                            AudioSource source,
                                                                                            double durationSeconds)
{
    return postProcessing_->attemptDeferredTailRetranscription(std::move(meetingId), source, durationSeconds);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::runAutoAnalyze()
{
    return analysis_->runAutoAnalyze(sessionAutoAnalyzeModes.get(), sessionAutoAnalyzeCustomInstructions.get());
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadMeetingHistory() { return history_->loadMeetingHistory(); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadMoreMeetingHistory() { return history_->loadMoreMeetingHistory(); }

void LiveTranscriptionViewModel::triggerMeetingSearch() { history_->triggerMeetingSearch(); }

void LiveTranscriptionViewModel::setSidebarCollapsed(bool collapsed) { history_->setSidebarCollapsed(collapsed); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::selectMeeting(std::string meetingId)
{
    return history_->selectMeeting(std::move(meetingId));
}

void LiveTranscriptionViewModel::autoViewJustFinishedSession() { history_->autoViewJustFinishedSession(); }

void LiveTranscriptionViewModel::scheduleMeetingMetadataSave() { history_->scheduleMeetingMetadataSave(); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::deleteMeeting(std::string id) { return history_->deleteMeeting(std::move(id)); }

MeetingAnalysisSession::TypedMeetingDetails LiveTranscriptionViewModel::typedMeetingDetails() const
{
    return {meetingName.get(), meetingPurpose.get(), MeetingHistory::participantNames(meetingParticipants.get())};
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadAnalysisModels() { return analysis_->loadAnalysisModels(); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::startMeetingAnalysis() { return analysis_->startMeetingAnalysis(); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadAnalysisHistory(std::string meetingId)
{
    return analysis_->loadAnalysisHistory(std::move(meetingId));
}

void LiveTranscriptionViewModel::retryFailedAnalysisModes(const std::vector<AnalysisMode>& modes,
                                                          std::optional<std::string> customInstructions)
{
    analysis_->retryFailedAnalysisModes(modes, std::move(customInstructions));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::viewAnalysis(std::string meetingId, std::string filename)
{
    return analysis_->viewAnalysis(std::move(meetingId), std::move(filename));
}

} // namespace nuvlo::meeting
