// Replacing a file safely: the text goes to a temporary file in the same folder, which is then
// renamed over the target, so a failed write never leaves a half file in place of a good one.
#pragma once

#include <filesystem>
#include <string_view>

namespace trevant::platform {

// False (and the target untouched) when the write or the rename fails.
bool write_file_replacing(const std::filesystem::path& file, std::string_view text);

}  // namespace trevant::platform
