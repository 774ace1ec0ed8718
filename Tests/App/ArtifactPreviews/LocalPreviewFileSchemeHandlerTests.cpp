// The preview schemes: which files a page may load through them and with which headers, and the
// kinds and image data URLs that previews are built from.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <boost/algorithm/string/replace.hpp>

#include "App/ArtifactPreviews/FilePreviewKindResolver.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Support/Base64.h"
#include "Support/SpecialFiles.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;

// A valid PNG of 1 × 1 pixel, 70 bytes.
const std::string kPNG =
    *base64Decoded("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==");

class LocalPreviewFileSchemeHandlerTests : public ::testing::Test {
protected:
    platform::URLSchemeResult load(LocalPreviewFileSchemeHandler& handler, std::optional<std::string> url,
                                   std::optional<std::string> origin = std::nullopt)
    {
        platform::URLSchemeRequest request;
        request.url = std::move(url);
        if (origin)
            request.headers["origin"] = *origin;
        return handler.start(request);
    }

    static std::string outcome(const platform::URLSchemeResult& result)
    {
        if (const auto* error = std::get_if<platform::URLLoadingError>(&result)) {
            switch (*error) {
            case platform::URLLoadingError::badURL:
                return "badURL";
            case platform::URLLoadingError::fileDoesNotExist:
                return "fileDoesNotExist";
            case platform::URLLoadingError::cannotParseResponse:
                return "cannotParseResponse";
            }
        }
        const auto& response = std::get<platform::URLSchemeResponse>(result);
        std::string text = std::to_string(response.status) + " " + response.headers.at("Content-Type") + " " +
                           response.headers.at("Content-Length");
        if (const auto allowed = response.headers.find("Access-Control-Allow-Origin"); allowed != response.headers.end())
            text += " allow-origin " + allowed->second;
        return text;
    }

    std::shared_ptr<platform::headless::HeadlessFileSystem> files = std::make_shared<platform::headless::HeadlessFileSystem>();
    TemporaryDirectory disk;
};

TEST_F(LocalPreviewFileSchemeHandlerTests, InlinePreviewsServeOnlyGrantedFoldersAndNothingThatSteersTheProgram)
{
    const auto home = disk / "home";
    const auto report = disk.write("home/reports/report.png", kPNG);
    disk.write("home/reports/.hidden/notes.txt", "hidden");
    disk.write("home/reports/.env", "SECRET=1");
    disk.write("home/reports/data/table.csv", "a,b");
    disk.write("home/.nuvlo/runtime/backend_credentials.json", R"({"host_token":"t"})");
    disk.write("home/Library/Application Support/com.nuvlo.client/server_port", "8000");
    disk.write("home/elsewhere/secret.txt", "secret");
    disk.write("home/notes.txt", "notes");
    fs::create_symlink(home / "elsewhere/secret.txt", home / "reports/link.txt");
    fs::create_symlink(home / "Library/Application Support/com.nuvlo.client/server_port", home / "port-link.txt");
    ASSERT_EQ(::mkfifo((home / "reports/pipe.txt").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", home / "reports/zero.txt");

    LocalPreviewFileSchemeHandler handler(files, "/", {},
                                          {home / ".nuvlo/runtime", home / "Library/Application Support/com.nuvlo.client",
                                           home / "server_port"});
    const auto url = [](const fs::path& path) {
        return "nuvlo-inline-preview://any-host" + boost::algorithm::replace_all_copy(path.string(), " ", "%20");
    };
    EXPECT_EQ(outcome(load(handler, url(report))), "fileDoesNotExist") << "nothing is granted at first";

    handler.grantFolderOf(report);
    handler.grantFolderOf(home / "notes.txt");
    handler.grantFolderOf(home / "reports/missing.txt");
    handler.grantFolderOf(home / "elsewhere");
    EXPECT_EQ(handler.roots(), (std::vector<fs::path>{home / "reports", home})) << "only folders of existing files";

    struct Case {
        std::string what;
        fs::path file;
        std::optional<std::string> origin;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a granted file", report, std::nullopt, "200 image/png; charset=utf-8 70"},
        {"from a file page", report, "null", "200 image/png; charset=utf-8 70 allow-origin null"},
        {"from another origin", report, "https://x", "200 image/png; charset=utf-8 70"},
        {"below a grant", home / "reports/data/table.csv", "null", "200 application/octet-stream; charset=utf-8 3 allow-origin null"},
        {"a granted home's other files", home / "elsewhere/secret.txt", std::nullopt, "200 application/octet-stream; charset=utf-8 6"},
        {"a hidden folder", home / "reports/.hidden/notes.txt", std::nullopt, "fileDoesNotExist"},
        {"a hidden file", home / "reports/.env", std::nullopt, "fileDoesNotExist"},
        {"credentials under a granted home", home / ".nuvlo/runtime/backend_credentials.json", std::nullopt, "fileDoesNotExist"},
        {"the support folder under a granted home", home / "Library/Application Support/com.nuvlo.client/server_port",
         std::nullopt, "fileDoesNotExist"},
        {"a link to the support folder", home / "port-link.txt", std::nullopt, "fileDoesNotExist"},
        {"a FIFO", home / "reports/pipe.txt", std::nullopt, "fileDoesNotExist"},
        {"a device", home / "reports/zero.txt", std::nullopt, "fileDoesNotExist"},
        {"a folder", home / "reports", std::nullopt, "fileDoesNotExist"},
        {"an ungranted path", disk / "other.txt", std::nullopt, "fileDoesNotExist"},
        {"dot segments out of every grant", home / "reports/../../outside.txt", std::nullopt, "fileDoesNotExist"},
    };
    disk.write("outside.txt", "out");
    disk.write("other.txt", "other");
    for (const auto& c : cases)
        EXPECT_EQ(outcome(load(handler, url(c.file), c.origin)), c.expected) << c.what;

    LocalPreviewFileSchemeHandler reportsOnly(files, "/", {}, {});
    reportsOnly.grantFolderOf(report);
    EXPECT_EQ(outcome(load(reportsOnly, url(home / "reports/link.txt"))), "fileDoesNotExist") << "a link out of a grant";
    const auto body = std::get<platform::URLSchemeResponse>(load(reportsOnly, "nuvlo-inline-preview://h" + report.string() + "/"));
    EXPECT_EQ(body.body, kPNG) << "trailing slashes are stripped";
    EXPECT_EQ(body.httpVersion, "HTTP/1.1");
    EXPECT_EQ(outcome(load(reportsOnly, std::nullopt)), "badURL");
    EXPECT_EQ(outcome(load(reportsOnly, "not a url")), "badURL");
}

TEST_F(LocalPreviewFileSchemeHandlerTests, ASiteFolderServesItsFilesByRelativePath)
{
    const auto site = disk / "a/site";
    disk.write("a/site/index.html", "<html></html>");
    disk.write("a/site/assets/app.js", "x");
    disk.write("a/site/assets/style%20sheet.css", "c");
    disk.write("a/site/blob.bin", "");
    disk.write("a/secret.txt", "s");
    disk.write("a/site2/x.css", "c");
    LocalPreviewFileSchemeHandler handler(files, site, {site}, {});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"nuvlo-preview-file://preview/index.html", "200 text/html; charset=utf-8 13"},
        {"nuvlo-preview-file://preview/assets/app.js", "200 text/javascript; charset=utf-8 1"},
        {"nuvlo-preview-file://preview/assets/style%2520sheet.css", "200 text/css; charset=utf-8 1"},
        {"nuvlo-preview-file://preview/blob.bin", "200 application/octet-stream; charset=utf-8 0"},
        {"nuvlo-preview-file://preview/../secret.txt", "fileDoesNotExist"},
        {"nuvlo-preview-file://preview/%2E%2E/secret.txt", "fileDoesNotExist"},
        {"nuvlo-preview-file://preview/../site2/x.css", "fileDoesNotExist"},
        {"nuvlo-preview-file://preview/", "fileDoesNotExist"},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(outcome(load(handler, url)), expected) << url;
}

// A folder G granted to both schemes, with links inside it and out of it.
class GrantedFolderTests : public LocalPreviewFileSchemeHandlerTests {
protected:
    GrantedFolderTests()
    {
        disk.write("G/a", "named a");
        disk.write("G/a.html", "<p>a</p>");
        disk.write("G/sub/page.css", "css");
        disk.write("G/.env", "SECRET=1");
        disk.write("G/support/server_port", "8000");
        disk.write("outside.txt", "OUTSIDE");
        fs::create_symlink(granted / "sub/page.css", granted / "absolute.css");
        fs::create_symlink("sub/page.css", granted / "relative.css");
        fs::create_symlink("sub", granted / "alias");
        fs::create_symlink("../a.html", granted / "sub/up.html");
        fs::create_symlink(disk / "outside.txt", granted / "out.txt");
        fs::create_symlink("../outside.txt", granted / "climb.txt");
        fs::create_symlink("../G/a.html", granted / "round-trip.html");
        fs::create_symlink(disk.path(), granted / "disk");
        fs::create_symlink(".env", granted / "env.txt");
        fs::create_symlink("support/server_port", granted / "port.txt");
        fs::create_symlink("loop", granted / "loop");
        fs::create_symlink("/dev/zero", granted / "zero.txt");
        EXPECT_EQ(::mkfifo((granted / "pipe.txt").c_str(), 0600), 0);
    }

    // The file at `relative` in G through each scheme: what each answered.
    std::pair<std::string, std::string> throughBothSchemes(const std::string& relative)
    {
        return {outcome(load(sitePreviews, "nuvlo-preview-file://preview/" + relative)),
                outcome(load(inlinePreviews, "nuvlo-inline-preview://h" + granted.string() + "/" + relative))};
    }

    const fs::path granted = disk / "G";
    LocalPreviewFileSchemeHandler sitePreviews{files, granted, {granted}, {granted / "support"}};
    LocalPreviewFileSchemeHandler inlinePreviews{files, "/", {granted}, {granted / "support"}};
};

TEST_F(GrantedFolderTests, BothSchemesServeExactlyTheNamedFileBeneathTheGrant)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a", "200 application/octet-stream; charset=utf-8 7"},
        {"a.html", "200 text/html; charset=utf-8 8"},
        {"sub/page.css", "200 text/css; charset=utf-8 3"},
        {"a%00.html", "fileDoesNotExist"},
        {"sub/page.css%00/x", "fileDoesNotExist"},
        {"absolute.css", "200 text/css; charset=utf-8 3"},
        {"relative.css", "200 text/css; charset=utf-8 3"},
        {"alias/page.css", "200 text/css; charset=utf-8 3"},
        {"sub/up.html", "200 text/html; charset=utf-8 8"},
        {"sub/../a.html", "200 text/html; charset=utf-8 8"},
        {"out.txt", "fileDoesNotExist"},
        {"climb.txt", "fileDoesNotExist"},
        {"round-trip.html", "fileDoesNotExist"},
        {"disk/outside.txt", "fileDoesNotExist"},
        {"%2E%2E/outside.txt", "fileDoesNotExist"},
        {".env", "fileDoesNotExist"},
        {"env.txt", "fileDoesNotExist"},
        {"support/server_port", "fileDoesNotExist"},
        {"port.txt", "fileDoesNotExist"},
        {"loop", "fileDoesNotExist"},
        {"zero.txt", "fileDoesNotExist"},
        {"pipe.txt", "fileDoesNotExist"},
        {"sub", "fileDoesNotExist"},
        {"missing.txt", "fileDoesNotExist"},
        {std::string(300, 'n'), "fileDoesNotExist"},
    };
    for (const auto& [relative, expected] : cases)
        EXPECT_EQ(throughBothSchemes(relative), std::pair(expected, expected)) << relative;

    // A root granted through a link: requests and absolute links spelled either way lie in it.
    fs::create_symlink(granted, disk / "G-link");
    fs::create_symlink(disk / "G-link/a.html", granted / "via-link.html");
    LocalPreviewFileSchemeHandler throughLink(files, "/", {disk / "G-link"}, {});
    for (const auto& file : {disk / "G-link/a.html", granted / "a.html", granted / "via-link.html"})
        EXPECT_EQ(outcome(load(throughLink, "nuvlo-inline-preview://h" + file.string())), "200 text/html; charset=utf-8 8")
            << file;
}

TEST_F(GrantedFolderTests, AFileSwappedForALinkOutOfTheGrantIsNeverServed)
{
    disk.write("G/page.txt", "inside");
    fs::create_symlink(disk / "outside.txt", granted / "decoy.txt");
    disk.write("elsewhere/page.css", "OUTSIDE");
    fs::create_symlink(disk / "elsewhere", granted / "decoy-sub");

    // Exchanges each served item with its link out of G, atomically, until the requests are done.
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        while (!done) {
            ::renameat2(AT_FDCWD, (granted / "page.txt").c_str(), AT_FDCWD, (granted / "decoy.txt").c_str(), RENAME_EXCHANGE);
            ::renameat2(AT_FDCWD, (granted / "sub").c_str(), AT_FDCWD, (granted / "decoy-sub").c_str(), RENAME_EXCHANGE);
        }
    });
    std::map<std::string, int> answers;
    for (int request = 0; request < 1000; ++request) {
        const auto result = request % 4 == 0   ? load(sitePreviews, "nuvlo-preview-file://preview/page.txt")
                            : request % 4 == 1 ? load(sitePreviews, "nuvlo-preview-file://preview/sub/page.css")
                            : request % 4 == 2 ? load(inlinePreviews, "nuvlo-inline-preview://h" + (granted / "page.txt").string())
                                               : load(inlinePreviews, "nuvlo-inline-preview://h" + (granted / "sub/page.css").string());
        const auto* response = std::get_if<platform::URLSchemeResponse>(&result);
        answers[response ? response->body : outcome(result)] += 1;
    }
    done = true;
    swapper.join();
    for (const auto& [answer, count] : answers)
        EXPECT_TRUE(answer == "inside" || answer == "css" || answer == "fileDoesNotExist") << answer << " × " << count;
    EXPECT_GT(answers["inside"] + answers["css"], 0) << "the files are still served while in place";
}

TEST_F(LocalPreviewFileSchemeHandlerTests, AWebViewHandsItsSchemeRequestsToTheRegisteredHandler)
{
    disk.write("site/index.html", "<p>");
    platform::WebViewConfiguration configuration;
    configuration.urlSchemeHandlers[LocalPreviewFileSchemeHandler::previewFileScheme] =
        std::make_shared<LocalPreviewFileSchemeHandler>(files, disk / "site", std::vector{disk / "site"},
                                                        std::vector<fs::path>{});
    platform::headless::HeadlessWebView webView(configuration);
    platform::URLSchemeRequest request;
    request.url = "nuvlo-preview-file://preview/index.html";
    const auto served = webView.loadSchemeResource("nuvlo-preview-file", request);
    ASSERT_TRUE(served);
    EXPECT_EQ(std::get<platform::URLSchemeResponse>(*served).body, "<p>");
    EXPECT_FALSE(webView.loadSchemeResource("nuvlo-inline-preview", request)) << "no handler for that scheme";
}

TEST_F(LocalPreviewFileSchemeHandlerTests, KindsComeFromTheExtensionAndImagesBecomeDataURLs)
{
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"README.MD", "markdown"}, {"Report.Markdown", "markdown"}, {"notes.md", "markdown"}, {"index.HTM", "htmlSource"},
        {"main.tsx", "code"},      {"conf.ini", "code"},            {"app.log", "text"},      {"doc.pdf", "pdf"},
        {"photo.JPEG", "image"},   {"anim.gif", "image"},           {"Makefile", "unsupported"},
        {"archive.zip", "unsupported"}, {"icon.svg", "unsupported"},
    };
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(FilePreviewKindResolver::kind(FilePreviewKindResolver::extension(name)), kind) << name;
    EXPECT_FALSE(FilePreviewKindResolver::mimeTypeForImageExtension("svg"));
    EXPECT_EQ(FilePreviewKindResolver::mimeTypeForImageExtension("JPG"), "image/jpeg");

    const auto photo = disk.write("photo.JPEG", kPNG);
    const auto dataURL = FilePreviewKindResolver::imageDataURL(*files, photo);
    ASSERT_TRUE(std::holds_alternative<std::string>(dataURL));
    EXPECT_EQ(std::get<std::string>(dataURL).rfind("data:image/jpeg;base64,iVBORw0KGgo", 0), 0u)
        << "the type comes from the extension";

    const auto failure = [&](const fs::path& file) {
        const auto result = FilePreviewKindResolver::imageDataURL(*files, file);
        return std::holds_alternative<FilePreviewImageError>(result) ? std::get<FilePreviewImageError>(result)
                                                                     : static_cast<FilePreviewImageError>(-1);
    };
    auto exact = kPNG;
    exact.resize(FilePreviewKindResolver::maximumImageBytes, '\0');
    const auto atLimit = disk.write("exact.png", exact);
    EXPECT_TRUE(std::holds_alternative<std::string>(FilePreviewKindResolver::imageDataURL(*files, atLimit)))
        << "the limit itself is allowed";
    exact.push_back('\0');
    EXPECT_EQ(failure(disk.write("over.png", exact)), FilePreviewImageError::tooLarge);
    EXPECT_EQ(failure(disk.write("text.png", "just text")), FilePreviewImageError::unreadable);
    EXPECT_EQ(failure(disk.write("image.svg", "<svg/>")), FilePreviewImageError::unreadable);
    EXPECT_EQ(failure(disk / "missing.png"), FilePreviewImageError::unreadable);
    ASSERT_EQ(::mkfifo((disk / "pipe.png").c_str(), 0600), 0);
    EXPECT_EQ(failure(disk / "pipe.png"), FilePreviewImageError::unreadable) << "a FIFO never blocks";
}

} // namespace
} // namespace nuvlo::testing
