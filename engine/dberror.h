#pragma once

#include "engine/usererror.h"

namespace Engine {

// Every failure of the storage layer arrives as this, with a text fit for the user.
class DbError : public UserError
{
public:
    using UserError::UserError;
};

} // namespace Engine
