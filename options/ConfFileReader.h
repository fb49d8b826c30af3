#pragma once

#include <optional>
#include <string>

// Reading a configuration file, which can bind keys to commands and so must
// be as trusted as the program: a file that someone other than its owner and
// root can change (its own mode, its directory or one above it, a sticky
// directory such as /tmp aside), or that belongs to another user than the
// one running the program or root, is refused with a runtime_error naming
// the file and why. A file that cannot be opened reads as nothing.
namespace ConfFileReader {

std::optional<std::string> read(const std::string& fileName);

} // namespace ConfFileReader
