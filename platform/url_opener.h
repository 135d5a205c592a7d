// Opening web and mail links in the user's programs.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether an address may be handed to another program: it starts with
// "http:", "https:" or "mailto:" (any case), is not longer than 4096 bytes and
// holds no control characters.
bool IsOpenableUrl(std::string_view url);

// Starts `program` (empty: "xdg-open", found through PATH) with the address
// as its one argument, without a shell, and does not wait for it to finish.
// `url` is UTF-8. Returns 0 when the program was started; EINVAL for an
// address that IsOpenableUrl refuses; otherwise the error of starting it.
int OpenUrl(const std::string& url, const std::string& program = std::string());

}  // namespace platform
