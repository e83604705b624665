#pragma once

#include "core/text_exception.h"

namespace fenro {

// The browser sign-in of a Gmail or Microsoft account did not complete; the
// text says why, in words for the user.
class OAuthSignInException : public TextException {
public:
    using TextException::TextException;
};

}  // namespace fenro
