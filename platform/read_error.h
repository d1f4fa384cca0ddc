// The one exception type of every record reader.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Thrown by readers on a short read, an impossible count, an unknown type code
// or any other damaged record. The code that opened the file catches it and
// refuses the whole file, leaving what was open before untouched.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
