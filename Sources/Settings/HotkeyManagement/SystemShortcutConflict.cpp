#include "Settings/HotkeyManagement/SystemShortcutConflict.h"

namespace nuvlo {

boost::json::object SystemShortcutConflict::payload() const
{
    return {{"hotkeyId", hotkeyId}, {"source", source}, {"certainty", json::rawText(certainty)}, {"message", message}};
}

} // namespace nuvlo
