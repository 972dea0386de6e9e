// Text read in parts on several threads: the text cut at line ends into parts of whole lines (a
// few per thread, none shorter than 64 KiB but for a short text), and a run of a function over
// the parts on the worker threads.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace trevant::platform {

// The cuts of `text`: part k is [cut[k], cut[k + 1]); every cut but the last follows a line end.
std::vector<std::size_t> line_parts(std::string_view text);

// fn(k) for every part k < parts, the parts shared among the worker threads.
void run_parts(std::size_t parts, const std::function<void(std::size_t)>& fn);

}  // namespace trevant::platform
