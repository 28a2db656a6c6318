// HTTP over libcurl's multi interface: every transfer moves on a little in each frame's poll, and
// nothing waits on the network. Certificates and host names are always verified, redirects are
// not followed, and only http and https are spoken.
#pragma once

#include <memory>
#include <string>

#include "engine/net/http.h"

namespace engine::net {

// Empty, with the reason in `error`, when libcurl cannot start.
std::unique_ptr<HttpBackend> make_curl_http(std::string* error = nullptr);

}  // namespace engine::net
