// The settings window's side of connection icons: an entered address, a chosen image file (shrunk
// on the background pool), or removal; each answered with a snapshot and the result.
#include "Platform/FilePanels.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/RunOn.h"
#include "Platform/Runtime/Runtime.h"
#include "Settings/Connections/ConnectionIconImageEncoder.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Settings/Connections/ConnectionsSettingsPane.h"
#include "Support/TextChecks.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/FilePanelPresentation.h"

namespace nuvlo {

namespace {

using IconShell = ConnectionsSettingsPane;

boost::asio::awaitable<ConnectionIconImageEncoder::Result> encodeConnectionIcon(std::string file)
{
    co_return ConnectionIconImageEncoder::dataURL(file);
}

} // namespace

void ConnectionsSettingsPane::wireConnectionIconCallbacks(ReactConnectionsSettingsWebView& bridge)
{
    using Text = const std::string&;
    bridge.onRequestSetConnectionIcon = weakly([](IconShell& self, Text requestId, Text connectionId, Text source) {
        self.performConnectionsSetIcon(requestId, connectionId, source);
    });
    bridge.onRequestChooseConnectionIconFile = weakly([](IconShell& self, Text requestId, Text connectionId) {
        self.performConnectionsChooseIconFile(requestId, connectionId);
    });
    bridge.onRequestClearConnectionIcon = weakly([](IconShell& self, Text requestId, Text connectionId) {
        self.performConnectionsClearIcon(requestId, connectionId);
    });
}

void ConnectionsSettingsPane::performConnectionsSetIcon(const std::string& requestId, const std::string& connectionId,
                                                              const std::string& source)
{
    if (!connectionsWebView)
        return;
    if (isBlank(source))
        return connectionsWebView->sendIntentResult(requestId, "error", "Enter the address of an image.");
    auto row = connectionsRowForRequest(*connectionsWebView, requestId, connectionId);
    if (!row)
        return;
    // The address goes as entered; the backend judges it.
    startTask("connection icon", [](std::shared_ptr<IconShell> self, std::string requestId, MCPConnection row,
                                    std::string source) -> boost::asio::awaitable<void> {
        const auto model = self->connectionsViewModel;
        auto setting = model->setConnectionIcon(std::move(row), std::move(source));
        co_await std::move(setting);
        self->answerConnectionsRequest(self->connectionsWebView, requestId, ConnectionsAnswer::statusMessage);
    }(shared_from_this(), requestId, std::move(*row), source));
}

void ConnectionsSettingsPane::performConnectionsClearIcon(const std::string& requestId, const std::string& connectionId)
{
    if (!connectionsWebView)
        return;
    auto row = connectionsRowForRequest(*connectionsWebView, requestId, connectionId);
    if (!row)
        return;
    startTask("connection icon removal", [](std::shared_ptr<IconShell> self, std::string requestId,
                                            MCPConnection row) -> boost::asio::awaitable<void> {
        const auto model = self->connectionsViewModel;
        auto clearing = model->clearConnectionIcon(std::move(row));
        co_await std::move(clearing);
        self->answerConnectionsRequest(self->connectionsWebView, requestId, ConnectionsAnswer::statusMessage);
    }(shared_from_this(), requestId, std::move(*row)));
}

void ConnectionsSettingsPane::performConnectionsChooseIconFile(const std::string& requestId, const std::string& connectionId)
{
    if (!connectionsWebView)
        return;
    auto row = connectionsRowForRequest(*connectionsWebView, requestId, connectionId);
    if (!row)
        return;
    auto panel = platform::environment().filePanels->makeOpenPanel();
    FilePanelPresentation::applyNuvloThemedAppearance(*panel);
    panel->setAllowsMultipleSelection(false);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setCanCreateDirectories(false);
    panel->setAllowedContentTypes(ConnectionIconImageEncoder::selectableTypes());
    panel->setTitle("Choose Icon for " + row->friendlyName);
    panel->setMessage("Nuvlo shrinks the image to icon size and keeps a copy on this Mac.");
    std::weak_ptr<platform::OpenPanel> weakPanel = panel;
    FilePanelPresentation::beginAboveFloatingWindows(
        *panel, weakly([weakPanel, requestId, row = std::move(*row)](IconShell& self, platform::ModalResponse response) {
            const auto shown = weakPanel.lock();
            const auto chosen = shown && response == platform::modalResponseOK && !shown->urls().empty()
                                    ? FileURL::path(shown->urls().front())
                                    : std::nullopt;
            if (!chosen) {
                if (self.connectionsWebView)
                    self.connectionsWebView->sendIntentResult(requestId, "canceled");
                return;
            }
            self.startTask("connection icon file", self.encodeAndSetConnectionIcon(requestId, row, *chosen));
        }));
}

boost::asio::awaitable<void> ConnectionsSettingsPane::encodeAndSetConnectionIcon(std::string requestId, MCPConnection connection,
                                                                                      std::string file)
{
    auto encoding = encodeConnectionIcon(std::move(file));
    auto offMainThread = runtime::runOn(runtime::Runtime::current().backgroundExecutor(), std::move(encoding));
    const auto encoded = co_await std::move(offMainThread);
    if (const auto* error = std::get_if<ConnectionIconImageEncoder::EncodingError>(&encoded)) {
        if (connectionsWebView)
            connectionsWebView->sendIntentResult(requestId, "error", std::string(ConnectionIconImageEncoder::message(*error)));
        co_return;
    }
    const auto model = connectionsViewModel;
    auto setting = model->setConnectionIcon(std::move(connection), std::get<std::string>(encoded));
    co_await std::move(setting);
    answerConnectionsRequest(connectionsWebView, requestId, ConnectionsAnswer::statusMessage);
}

} // namespace nuvlo
