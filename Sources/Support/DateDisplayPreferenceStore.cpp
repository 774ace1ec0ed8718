#include "Support/DateDisplayPreferenceStore.h"

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo {

DateDisplayPreferenceStore& DateDisplayPreferenceStore::shared()
{
    static DateDisplayPreferenceStore store;
    return store;
}

DateDisplayStyle DateDisplayPreferenceStore::styleFromSetting(std::string_view text)
{
    return text == "absolute" ? DateDisplayStyle::absolute : DateDisplayStyle::relative;
}

void DateDisplayPreferenceStore::update(DateDisplayStyle style)
{
    if (runtime::Runtime::isInstalled() && !runtime::Runtime::current().isMainThread()) {
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [this, style] { style_.set(style); });
        return;
    }
    style_.set(style);
}

} // namespace nuvlo
