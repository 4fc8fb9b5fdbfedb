// The one base of the errors the program raises itself: a file that cannot be written, a text that is not
// a number, a picture that cannot be decoded. Its text is what the user is shown.
#pragma once

#include <stdexcept>

namespace quarnel {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quarnel
