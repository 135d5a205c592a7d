// Opening web and mail links, and the program's own local pages, in the
// user's programs.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether an address may be handed to another program. It is not longer than
// 4096 bytes, holds no control characters and is either
// - a web or mail address: it starts with "http:", "https:" or "mailto:"
//   (any case); or
// - a local page: "file://" (any case) and an absolute path, percent-encoded
//   where needed (FileUrlFromPath), naming an existing regular file whose name
//   ends in ".html" or ".htm" (any case). Nothing else on the disk is handed
//   on: the opener would run a script or a launcher as readily as it shows a
//   page. A query or fragment ("?", "#"), a bad escape or an encoded zero
//   byte refuses the address.
bool IsOpenableUrl(std::string_view url);

// The "file://" address of an absolute path (UTF-8): every byte other than
// letters, digits, "-", ".", "_", "~" and "/" percent-encoded. Empty for a
// path that is not absolute.
std::string FileUrlFromPath(std::string_view path);

// Starts `program` (empty: "xdg-open", found through PATH) with the address
// as its one argument, without a shell, and does not wait for it to finish.
// `url` is UTF-8. Returns 0 when the program was started; EINVAL for an
// address that IsOpenableUrl refuses; otherwise the error of starting it.
int OpenUrl(const std::string& url, const std::string& program = std::string());

}  // namespace platform
