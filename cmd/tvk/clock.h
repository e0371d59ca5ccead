#pragma once

#include <chrono>
#include <functional>

namespace tvk {

// The clocks the program reads: the wall clock for dates (today, midnight, a completion's
// date) and a steady one for pauses (how long the keyboard has been quiet). Tests set their
// own, so that dates and reloads are tested without sleeping.
struct Clock {
  std::function<std::chrono::system_clock::time_point()> wall = std::chrono::system_clock::now;
  std::function<std::chrono::steady_clock::time_point()> steady = std::chrono::steady_clock::now;
};

}  // namespace tvk
