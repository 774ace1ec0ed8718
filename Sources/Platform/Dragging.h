// Drag and drop onto views: what a drag carries, and the callbacks of a drag destination. A
// destination that leaves a callback alone answers no operation (or false).
#pragma once

#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace nuvlo::platform {

enum class DragOperation { none, copy, link, generic, move };

struct DraggingInfo {
    // The file URLs on the dragging pasteboard, in pasteboard order.
    std::vector<std::string> fileURLs;
    // In the window's coordinates.
    Point location;
};

class DragDestination {
public:
    virtual ~DragDestination() = default;

    virtual DragOperation draggingEntered(const DraggingInfo&) { return DragOperation::none; }
    virtual DragOperation draggingUpdated(const DraggingInfo&) { return DragOperation::none; }
    virtual void draggingExited(const DraggingInfo&) {}
    virtual bool prepareForDragOperation(const DraggingInfo&) { return false; }
    virtual bool performDragOperation(const DraggingInfo&) { return false; }
    virtual void concludeDragOperation(const DraggingInfo&) {}
    virtual void draggingEnded(const DraggingInfo&) {}
};

} // namespace nuvlo::platform
