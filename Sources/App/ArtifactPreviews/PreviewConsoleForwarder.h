// The script every frame of a preview window runs first: it copies the page's console lines,
// uncaught errors, failed scripts and style sheets and unhandled rejections to "jsLog". For the
// local web preview's shell it also imports, in the top frame, the shell's module and reports
// "rendererReady" once it has loaded.
#pragma once

#include <string>

namespace nuvlo {

struct PreviewConsoleForwarder {
    static std::string scriptSource(bool bootstrapsShellModule);
};

} // namespace nuvlo
