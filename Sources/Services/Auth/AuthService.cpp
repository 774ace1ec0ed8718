#include "Services/Auth/AuthService.h"

namespace nuvlo {

AuthService& AuthService::shared()
{
    static AuthService service;
    return service;
}

} // namespace nuvlo
