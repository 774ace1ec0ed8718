#include "Platform/JSON/CodingError.h"

namespace nuvlo::json {

CodingError::CodingError(std::string description) : description_(std::move(description)) { updateMessage(); }

void CodingError::prependKey(std::string key)
{
    path_.prependKey(std::move(key));
    updateMessage();
}

void CodingError::prependIndex(std::size_t index)
{
    path_.prependIndex(index);
    updateMessage();
}

void CodingError::updateMessage() { message_ = path_.empty() ? description_ : path_.toString() + ": " + description_; }

} // namespace nuvlo::json
