#include "Support/UUIDText.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace nuvlo {

std::string newUUIDText()
{
    thread_local boost::uuids::random_generator generate;
    return boost::algorithm::to_upper_copy(boost::uuids::to_string(generate()));
}

} // namespace nuvlo
