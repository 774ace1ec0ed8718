#include "Platform/Network/LineSplitter.h"

#include "Platform/Network/NetworkError.h"

namespace nuvlo::net {

LineSplitter::LineSplitter(std::size_t maxLine, Emit emit)
    : maxLine_(maxLine)
    , emit_(std::move(emit))
{
}

void LineSplitter::append(std::string_view piece)
{
    std::size_t start = 0;
    if (afterCR_ && !piece.empty() && piece.front() == '\n')
        start = 1;
    afterCR_ = false;
    for (auto end = piece.find_first_of("\r\n", start); end != std::string_view::npos;
         end = piece.find_first_of("\r\n", start)) {
        if (pending_.size() + (end - start) > maxLine_)
            throw NetworkError(NetworkFailure::tooLarge, "A line of the response is too long.");
        pending_.append(piece.substr(start, end - start));
        emit_(std::move(pending_));
        pending_.clear();
        start = end + 1;
        if (piece[end] == '\r') {
            if (start == piece.size())
                afterCR_ = true;
            else if (piece[start] == '\n')
                ++start;
        }
    }
    pending_.append(piece.substr(start));
    if (pending_.size() > maxLine_)
        throw NetworkError(NetworkFailure::tooLarge, "A line of the response is too long.");
}

void LineSplitter::finish()
{
    if (!pending_.empty())
        emit_(std::move(pending_));
    pending_.clear();
}

} // namespace nuvlo::net
