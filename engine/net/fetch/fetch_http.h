// HTTP in a browser, through its fetch(): each post runs on the page's own event loop and its
// answer is handed over in the next frame's poll; nothing waits on the network. Redirects are
// refused and requests go with the page's own credentials only (same origin), as the score
// service serves the page itself.
#pragma once

#include <memory>

#include "engine/net/http.h"

namespace engine::net {

std::unique_ptr<HttpBackend> make_fetch_http();

}  // namespace engine::net
